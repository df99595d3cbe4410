/*
 * Fills the gap between two levels and moves the level count on. The wait is an action on an
 * off-screen progress bar: when the bar has filled, its callback raises `WhichLevel` and hands it
 * to RedirectView. Neither touches nor keys can shorten this, since their handlers do nothing
 * beyond noting the touch position.
 */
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
#include "game/toolkit/Plumora.h"

using namespace eng;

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

void Loading_Screen::advanceToNextLevel() {
    Plumora::showInterstitialAds();
    // Raised before the redirect, which takes the new number: 3 leads to level 4, and 9 becomes
    // 10, which RedirectView turns into level 1.
    ++WhichLevel;
    log("WhichLevel==%d", WhichLevel);
    RedirectView(WhichLevel);
}
