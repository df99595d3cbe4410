/*
 * Implements the touch and back-key handling shared by the screens, and the two ways to ignore
 * touches for a while. In `GameLayer` a hold is an action running on the `holdTimer` sprite, which
 * the screens check through `isHeld`; in `ListenerLayer` it is the touch listener switched off and
 * on again by the scheduler. Both end in `takeRestingFinger`, which offers a finger still on the
 * screen to the listener. The level overlays are also made here.
 */
#include "game/toolkit/ActivityFrame.h"

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/services/Log.h"
#include "game/shell/SettingPanel.h"
#include "game/toolkit/HintAnimation.h"

namespace {

eng::EventDispatcher& dispatcher() { return *eng::Director::getInstance()->getEventDispatcher(); }

// The handler is set, though empty, so a released key has something to call.
eng::EventListenerKeyboard* idleBackKey() {
    auto* listener = eng::EventListenerKeyboard::create();
    listener->onKeyReleased = [](eng::KeyCode, eng::Event*) {};
    return listener;
}

}  // namespace

// --- What every level lays over its content --------------------------------

SettingPanel* addLevelPanel(eng::Node* level) {
    // `createLayer` hands back an autoreleased layer, so it must join the tree right away; the
    // level then owns it, and the returned pointer is good only as long as the level keeps the
    // panel.
    SettingPanel* panel = createLayer<SettingPanel>();
    level->addChild(panel, 1000);
    return panel;
}

std::pair<SettingPanel*, HintAnimation*> addLevelOverlays(eng::Node* level, int hintZ) {
    SettingPanel* panel = addLevelPanel(level);
    HintAnimation* hint = createLayer<HintAnimation>();
    level->addChild(hint, hintZ);
    return {panel, hint};
}

// --- GameLayer ------------------------------------------------------------

std::string GameLayer::className() const { return getClassName(); }

eng::Vec2 GameLayer::touchInLayer(const eng::Touch* touch) const { return convertTouchToNodeSpace(touch); }

void GameLayer::logTouch(const eng::Vec2& p) const { eng::log("Vec2(%.0f,%.0f)", p.x, p.y); }

void GameLayer::Touch_Method(float seconds) {
    if (!holdTimer) return;
    // Replaces whatever hold is running, and with it a pending `then` of `holdThen`. If
    // `holdThen(2, f)` is followed 1 s later by `Touch_Method(0.5f)`, the hold ends at 1.5 s and
    // `f` never runs.
    holdTimer->stopAllActions();
    // Once the hold is over (on the scheduler's turn, when the timer has
    // stopped), a finger resting on the screen since begins its touch.
    holdTimer->runAction(eng::Sequence::create(eng::DelayTime::create(seconds), eng::CallFunc::create([this] {
        scheduleOnce([this](float) { takeRestingFinger(); }, 0, "takeRestingFinger");
    })));
}

void GameLayer::holdThen(float seconds, std::function<void()> then) {
    // Without a hold timer `then` is never called.
    if (!holdTimer) return;
    // Added beside running actions rather than replacing them, so the screen stays held until the
    // longest one ends. Unlike `Touch_Method`, it does not offer a resting finger afterwards.
    holdTimer->runAction(eng::Sequence::create(eng::DelayTime::create(seconds), eng::CallFunc::create(std::move(then))));
}

// Counts every action on the timer, whatever started it. A screen without a timer is never held.
bool GameLayer::isHeld() const { return holdTimer && holdTimer->getNumberOfRunningActions() > 0; }

eng::EventListenerTouchOneByOne* GameLayer::addTouchListener(bool swallowTouches) {
    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(swallowTouches);
    // The handlers are virtual, so the calls reach the screen's own versions. A touch that
    // `onTouchBegan` refuses brings no move, end or cancel.
    listener->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](eng::Touch* t, eng::Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](eng::Touch* t, eng::Event* e) { onTouchCancelled(t, e); };
    dispatcher().addEventListenerWithSceneGraphPriority(listener, this);
    return listener;
}

void GameLayer::onTouchEnded(eng::Touch* touch, eng::Event*) {
    touchLocation = touchInLayer(touch);
    logTouch(touchLocation);
}

// --- HoldTimerLayer -------------------------------------------------------

void HoldTimerLayer::registerListeners(bool swallowTouches) {
    // Each call adds new listeners, so a screen calls this once, from its `init`; a second call
    // would make every touch count twice.
    Enable_Keyback();
    touchListener = addTouchListener(swallowTouches);
}


void HoldTimerLayer::takeRestingFinger() {
    if (touchListener && touchListener->isEnabled()) dispatcher().offerActiveTouch(touchListener);
}

void HoldTimerLayer::Enable_Keyback() { dispatcher().addEventListenerWithSceneGraphPriority(idleBackKey(), this); }

void HoldTimerLayer::onTouchCancelled(eng::Touch* touch, eng::Event*) {
    eng::log("touch cancelled");
    // Stored first, so that `letGoOfCancelledTouch` can read where the touch was lost.
    touchLocation = touchInLayer(touch);
    letGoOfCancelledTouch();
}

// --- ListenerLayer --------------------------------------------------------

void ListenerLayer::scheduleTouchRegister(float delay, bool swallowTouches) {
    // Runs later, so `swallowTouches` is captured by value.
    scheduleOnce([this, swallowTouches](float) { registerTouch(swallowTouches); }, delay, "registerTouch");
}

void ListenerLayer::registerTouch(bool swallowTouches) {
    // A repeated call changes nothing, so no touch is handled twice.
    if (touchListener) return;
    touchListener = addTouchListener(swallowTouches);

    keyListener = eng::EventListenerKeyboard::create();
    keyListener->onKeyReleased = [this](eng::KeyCode key, eng::Event* e) { onKeyReleased(key, e); };
    dispatcher().addEventListenerWithSceneGraphPriority(keyListener, this);
    // The finger may have gone down during the delay before the listeners existed.
    takeRestingFinger();
}

// A finger that went down while the screen ignored touches, and rests on it
// still, begins its touch as the touches come.
void ListenerLayer::takeRestingFinger() {
    if (touchListener && touchListener->isEnabled()) dispatcher().offerActiveTouch(touchListener);
}

void ListenerLayer::HoldTouchOFF(float seconds) {
    // Before the listener is registered this has no effect: a hold of 5 s started at once does not
    // stop touches from coming when registration runs at 2 s.
    DisableTouch();
    scheduleOnce([this](float) { EnableTouch(); }, seconds, "EnableTouch");
}

void ListenerLayer::DisableTouch() {
    if (touchListener) touchListener->setEnabled(false);
}

void ListenerLayer::EnableTouch() {
    // Goes on only when touch really turns from off to on, so a finger is not offered again to a
    // listener that was already active.
    if (!touchListener || touchListener->isEnabled()) return;
    // Must come before the call below, which passes over a disabled listener.
    touchListener->setEnabled(true);
    takeRestingFinger();
}

void ListenerLayer::HoldKeyBackOFF(float seconds) {
    // Separate from the touch hold: either can be off while the other works.
    DisableBackKey();
    scheduleOnce([this](float) { EnableBackKey(); }, seconds, "EnableBackKey");
}

void ListenerLayer::DisableBackKey() {
    if (keyListener) keyListener->setEnabled(false);
}

void ListenerLayer::EnableBackKey() {
    if (keyListener) keyListener->setEnabled(true);
}

// False until the listener is registered, so `isWaiting` is true throughout the opening delay.
bool ListenerLayer::isTouchEnabled() const { return touchListener && touchListener->isEnabled(); }

