#include "game/shell/Loading_Screen.h"

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Sprite.h"
#include "engine/input/EventDispatcher.h"
#include "engine/services/Log.h"
#include "engine/widgets/ProgressTimer.h"
#include "engine/widgets/SkeletonAnimation.h"
#include "game/shell/Globals.h"
#include "game/shell/RedirectView.h"
#include "game/toolkit/Helpers.h"
#include "game/toolkit/LevelPacks.h"
#include "game/toolkit/Plumora.h"

using namespace eng;

namespace {
// The level the screen leads to: after level 9 comes level 1 again.
int levelAfter(int level) { return level + 1 >= 10 ? 1 : level + 1; }
// Set while a screen waiting for this level is built: its pack is the one to want.
int buildingWaitFor = -1;
}  // namespace

bool Loading_Screen::init() {
    if (!Layer::init()) return false;
    Plumora::hideBannerAds();
    Plumora::showRectangleBanner(4);
    registerListeners();

    background = createSprite(this, "Loading_BG.png", {650, 384});
    createSprite(this, "Loading_Character.png", {129, 21600});
    createSprite(this, "Loading_Text.png", {650, 176});
    // The bar lies far above the screen; it only keeps the time.
    Sprite* progressBack = createSprite(this, "Loading_ProgressBack.png", {650, 17600});
    progressBar = addBar(progressBack, "Loading_Progress.png", centreOf(progressBack), BarGrowth::FromBottom, 0);

    SkeletonAnimation* mother = SkeletonAnimation::createWithJsonFile("main screen.json", "main screen.atlas", 1);
    mother->setPosition(1162, 11);
    mother->setAnimation(1, "Idle_EB", true);
    addChild(mother, 3);
    WaterBubble(this, {650, 0}, 0);

    wantLevelPack(buildingWaitFor >= 0 ? buildingWaitFor : levelAfter(WhichLevel));
    progressBar->runAction(
        Sequence::create(ProgressTo::create(6.0f, 100), CallFunc::create([this] { advanceToNextLevel(); })));
    setPositionX(WidthAdjust);
    return true;
}

void Loading_Screen::registerListeners() {
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    keyListener = EventListenerKeyboard::create();
    keyListener->onKeyReleased = [](KeyCode, Event*) {};
    dispatcher->addEventListenerWithSceneGraphPriority(keyListener, this);
    // The key listener is registered at once but switched on only after a second; its release
    // handler is empty in any case.
    keyListener->setEnabled(false);
    scheduleOnce([this](float) { keyListener->setEnabled(true); }, 1.0f, "enableBackKey");

    touchListener = addTouchListener(false);
}

// Every touch is claimed and changes nothing.
bool Loading_Screen::onTouchBegan(Touch* touch, Event*) {
    touchLocation = touchInLayer(touch);
    return true;
}

Scene* Loading_Screen::createSceneWaitingFor(int level) {
    buildingWaitFor = level;
    Scene* scene = createScene();
    buildingWaitFor = -1;
    auto* screen = scene->getChildrenCount() > 0 ? dynamic_cast<Loading_Screen*>(scene->getChildren().front()) : nullptr;
    if (!screen) return scene;
    screen->progressBar->stopAllActions();
    screen->waitForPack(level, [level] { RedirectView(level); });
    return scene;
}

void Loading_Screen::advanceToNextLevel() {
    if (!levelPackReady(levelAfter(WhichLevel))) {
        waitForPack(levelAfter(WhichLevel), [this] { advanceToNextLevel(); });
        return;
    }
    Plumora::showInterstitialAds();
    ++WhichLevel;
    log("WhichLevel==%d", WhichLevel);
    RedirectView(WhichLevel);
}

// Checked every frame; the bar shows how much of the pack has come.
void Loading_Screen::waitForPack(int level, std::function<void()> then) {
    showPackBar();
    packBar->setPercentage(static_cast<float>(levelPackFraction(level) * 100));
    schedule(
        [this, level, then](float) {
            packBar->setPercentage(static_cast<float>(levelPackFraction(level) * 100));
            if (!levelPackReady(level)) return;
            unschedule("waitForPack");
            then();
        },
        "waitForPack");
}

// Below the "loading" text, in sight, unlike the bar that keeps the six seconds.
void Loading_Screen::showPackBar() {
    if (packBar) return;
    Sprite* back = createSprite(this, "Loading_ProgressBack.png", {650, 100}, 2);
    packBar = addBar(back, "Loading_Progress.png", centreOf(back), BarGrowth::FromLeft, 0);
}
