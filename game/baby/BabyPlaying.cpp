#include "game/baby/BabyPlaying.h"

#include <string>

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/Log.h"
#include "engine/services/Random.h"
#include "game/baby/JIgSaw.h"
#include "game/baby/Shadow_Match.h"
#include "game/baby/V1Tracing.h"
#include "game/shell/Globals.h"
#include "game/shell/SettingPanel.h"
#include "game/shell/WatchAdPopup.h"
#include "game/toolkit/Helpers.h"
#include "game/toolkit/NodeMarks.h"

using namespace eng;

namespace {

constexpr int kOfferTag = 1212;
constexpr int kCompleteTag = 2;

// The mini-game of each play area (index 0 is area 1): where it sits while
// open, how large it grows, and how it is made (none yet: logged instead).
struct MiniGameRow {
    float y;
    float finalScale;
    Layer* (*make)();
};

const MiniGameRow kMiniGames[3] = {
    {-100, 0.8f, [] { return static_cast<Layer*>(createLayer<JIgSaw>()); }},
    {-110, 0.8f, [] { return static_cast<Layer*>(createLayer<Shadow_Match>()); }},
    {-100, 0.9f, [] { return static_cast<Layer*>(createLayer<V1Tracing>()); }},
};

std::string unlockKey(int area) { return keys::WatchAdLevelPrefix + std::to_string(area); }

// A uniform draw from [lo, hi).
float between(float lo, float hi) { return lo + (hi - lo) * Random::shared().uniform(); }

}  // namespace

bool BabyPlaying::init() {
    if (!Layer::init()) return false;
    // Leaving in the middle of a mini-game must not start the next visit at
    // a later stage.
    babyPlayingItem = 1;
    settingPanel = addLevelPanel(this);

    background = createSprite(this, "BP_bg.png", {650, 384});
    holdTimer = background;
    WaterBubble(this, {650, 0}, 0);
    createSprite(this, "BP_Shallback.png", {650, 384})->setScale(1.2f);
    addBaby();
    addBubbles();
    addToys();
    creditRewardOfEarlierRun();
    addPlayAreas();
    scheduleTouchRegister(2.0f);
    Nudge::addTo(this, [this] { return nextStep(); }, Nudge::kNoHintsSeconds);
    prepareTracingAhead();
    return true;
}

// Where the screen is drawn (a window), the tracing's paper and pictures
// are made while the child looks around the room, a picture a frame: its
// first opening then costs a frame no more than the later ones. Headless
// nothing is drawn, and nothing is made before it is needed.
void BabyPlaying::prepareTracingAhead() {
    scheduleOnce(
        [this](float) {
            Renderer* pictures = Renderer::openForRenderTextures();
            if (!isMiniGameOpen() && pictures && Director::getInstance()->lastDrewWith(*pictures))
                prepareAhead(this, V1Tracing::makePaperAhead());
        },
        1.0f, "prepare tracing");
}

// The baby sits still: eyes, body and lips, all at scale 1.2.
void BabyPlaying::addBaby() {
    createSprite(this, "Bp_eyeWhitePart.png", {641, 388})->setScale(1.2f);
    createSprite(this, "BP_eye-ball.png", {641, 386})->setScale(1.2f);
    createSprite(this, "BP_character.png", {652.29f, 283.37f})->setScale(1.2f);
    createSprite(this, "BP_lips.png", {640, 354})->setScale(1.2f);
}

// Four bubbles breathe and bob in place, each at its own pace.
void BabyPlaying::addBubbles() {
    for (Sprite*& bubble : bubbles) {
        bubble = createSprite(this, "BP_bubble.png", {613, 147});
        float grow = between(1, 3), shrink = between(1, 3), bob = between(1, 3), height = between(1, 10);
        bubble->runAction(RepeatForever::create(
            Sequence::create(ScaleTo::create(grow, 1.1f), ScaleTo::create(shrink, 1.0f))));
        bubble->runAction(RepeatForever::create(JumpBy::create(bob, {0, 0}, height, 1)));
    }
    bubbles[0]->setPosition(523.19f, 165.91f);
    bubbles[2]->setPosition(711, 147);
    bubbles[3]->setPosition(781, 163);
}

void BabyPlaying::addToys() {
    toy1 = createSprite(this, numbered("BP_Toy", 1), {331, 170});
    toy2 = createSprite(this, numbered("BP_Toy", 2), {331, 170});
    toy2->setPosition(959.32f, 233.05f);
}

// Three framed areas hop now and then; each carries a hidden tick and, while
// locked, a lock.
void BabyPlaying::addPlayAreas() {
    KeyValueStore& store = KeyValueStore::instance();
    for (int i = 1; i <= 3; ++i) {
        Sprite* area = createSprite(this, numbered("BP_PlayArea", i), {258, 398});
        Size size = area->getContentSize();
        areaTicks[i] = createSprite(area, "BCV_tick.png", {size.width / 2, size.height / 2 - 70});
        areaTicks[i]->setOpacity(0);
        area->runAction(
            RepeatForever::create(Sequence::create(DelayTime::create(between(1, 3)), JumpBy::create(1, {0, 0}, 20, 1))));
        areaLocks[i] = createSprite(area, "VideoPopupLock.png", centreOf(area), 4);
        areaLocks[i]->setVisible(!store.getBoolForKey(unlockKey(i)));
        playAreas[i] = area;
    }
    playAreas[2]->setPosition(895.35f, 496.05f);
    playAreas[3]->setPosition(1153, 265);
}

// A reward the host reported after the last run's offer, too late for that
// run to see, belongs to the area of that offer, not to the next one opened.
void BabyPlaying::creditRewardOfEarlierRun() {
    KeyValueStore& store = KeyValueStore::instance();
    if (!store.getBoolForKey(keys::WatchAdShowSuccessFully)) return;
    const int area = store.getIntegerForKey(keys::WatchAdOfferArea);
    if (area >= 1 && area <= 3) store.setBoolForKey(unlockKey(area), true);
    store.setBoolForKey(keys::WatchAdShowSuccessFully, false);
    store.setIntegerForKey(keys::WatchAdOfferArea, 0);
    store.flush();
}

// --- Touches --------------------------------------------------------------

bool BabyPlaying::onTouchBegan(Touch* touch, Event*) {
    touchLocation = touchInLayer(touch);
    // A tap that gets past the offer during its holds must not open a second one.
    if (isMiniGameOpen() || isHeld() || getChildByTag(kOfferTag)) return true;
    for (int i = 1; i <= 3; ++i) {
        if (!playAreas[i]->getBoundingBox().containsPoint(touchLocation)) continue;
        TapButtonSound();
        if (areaLocks[i]->isVisible())
            openOffer(i);
        else
            ResetLevel(i);
        // One tap opens one area, even where two areas overlap.
        return true;
    }
    if (toy1->getBoundingBox().containsPoint(touchLocation) && toy1->getNumberOfRunningActions() == 0) hopToy1();
    if (toy2->getBoundingBox().containsPoint(touchLocation) && toy2->getNumberOfRunningActions() == 0) wobbleToy2();
    return true;
}

bool BabyPlaying::isMiniGameOpen() const { return getChildByTag(kPopupTag) != nullptr; }

std::optional<NudgeStep> BabyPlaying::nextStep() const {
    if (getTag() == kCompleteTag || getChildByTag(kOfferTag)) return std::nullopt;
    for (int i = 1; i <= 3; ++i) {
        if (areaTicks[i]->getOpacity() == 255) continue;
        return tapOn(this, areaLocks[i]->isVisible() ? areaLocks[i] : playAreas[i]);
    }
    return std::nullopt;
}

void BabyPlaying::hopToy1() {
    TapButtonSound();
    toy1->runAction(Sequence::create(JumpTo::create(1, {512, 384}, 100, 1), MoveTo::create(1, {331, 170})));
}

void BabyPlaying::wobbleToy2() {
    TapButtonSound();
    toy2->runAction(Sequence::create(ScaleTo::create(0.2f, 1.1f), ScaleTo::create(0.2f, 1.0f),
                                     ScaleTo::create(0.2f, 1.1f), ScaleTo::create(0.2f, 1.0f)));
}

// --- The rewarded video -----------------------------------------------------

void BabyPlaying::openOffer(int area) {
    selectedArea = area;
    KeyValueStore& store = KeyValueStore::instance();
    store.setIntegerForKey(keys::WatchAdOfferArea, area);
    store.flush();
    if (WatchAdPopup* offer = createLayer<WatchAdPopup>()) {
        addChild(offer, 1000, kOfferTag);
        offer->setScale(0);
        offer->runAction(ScaleTo::create(0.5f, 1.0f));
    }
    schedule([this](float) { WatchAdCallBack(); }, "WatchAdCallBack");
}

void BabyPlaying::WatchAdCallBack() {
    KeyValueStore& store = KeyValueStore::instance();
    if (!store.getBoolForKey(keys::WatchAdShowSuccessFully)) return;
    store.setBoolForKey(keys::WatchAdShowSuccessFully, false);
    unschedule("WatchAdCallBack");
    areaLocks[selectedArea]->setVisible(false);
    store.setBoolForKey(unlockKey(selectedArea), true);
    store.setIntegerForKey(keys::WatchAdOfferArea, 0);
    store.flush();
    removeChildByTag(kOfferTag);
    TapButtonSound();
    // A reward that arrives late, while another area's mini-game is open or
    // opening, only unlocks: the game being played stays.
    if (isMiniGameOpen() || isHeld()) return;
    ResetLevel(selectedArea);
}

// --- Mini-games and ticks ---------------------------------------------------

void BabyPlaying::ResetLevel(int area) {
    if (area < 1 || area > 3) return;
    if (babyPlayingItem == 4) {
        tickArea(area);
        return;
    }
    if (Node* open = getChildByTag(kPopupTag)) PopupClose(open, {0, 0}, 0);
    HoldTouchOFF(1.5f);
    background->runAction(
        Sequence::create(DelayTime::create(1.5f), CallFunc::create([this, area] { openMiniGame(area); })));
}

void BabyPlaying::openMiniGame(int area) {
    const MiniGameRow& row = kMiniGames[area - 1];
    Layer* miniGame = row.make ? row.make() : nullptr;
    if (!miniGame) {
        log("BabyPlaying: no mini-game for area %d yet", area);
        return;
    }
    addChild(miniGame, 0, kPopupTag);
    miniGame->setScale(0);
    miniGame->setPositionY(row.y);
    // The playroom stands still, dimmed, beneath the mini-game: the child
    // looks at the mini-game, and its frames cost no more than the room's.
    standStillBeneath(miniGame, still.get());
    miniGame->runAction(Sequence::create(CallFunc::create([] { PlaySound("panel_come.mp3"); }),
                                         ScaleTo::create(0.5f, row.finalScale),
                                         CallFunc::create([miniGame] { dimStillBeneath(miniGame); })));
}

// The last stage is won: the mini-game goes and its area shows its tick.
void BabyPlaying::tickArea(int area) {
    // A second hand-back finds the mini-game already closing or gone.
    if (Node* open = getChildByTag(kPopupTag)) PopupClose(open, {0, 0}, 0);
    babyPlayingItem = 1;
    Sprite* tick = areaTicks[area];
    tick->setOpacity(255);
    tick->runAction(Repeat::create(Sequence::create(ScaleTo::create(0.2f, 1.0f), ScaleTo::create(0.2f, 0.9f)), 2));
    AddParticle(this, playAreas[area]->getPosition(), false, true, 1000, true);
    for (int i = 1; i <= 3; ++i)
        if (areaTicks[i]->getOpacity() != 255) return;
    if (getTag() == kCompleteTag) return;
    setTag(kCompleteTag);
    settingPanel->OpenSettingPanel();
    AddParticle(this, {650, 384}, false, true, 1000, false);
}
