#pragma once
// The frame every screen, level and popup of the game stands on: a layer
// with a factory, a touch listener and a back-key listener, and a way to
// ignore touches for a while (a "hold"). Two styles exist:
//
// - HoldTimerLayer: a sprite of the screen is the hold timer; a hold of t s
//   runs a t s delay on it, and touch-began checks isHeld().
// - ListenerLayer: the listeners are registered 2 s after the screen is
//   built (while its opening motions run); a hold disables the touch
//   listener and enables it again t s later. Many of these screens also
//   keep a sprite as a timer, with the same holdTimer, Touch_Method and
//   isHeld as the first style.
//
// The back key does nothing anywhere unless a screen says otherwise.
#include <functional>
#include <string>
#include <utility>

#include "engine/core/Scene.h"
#include "engine/input/EventListener.h"
#include "game/toolkit/SceneColours.h"

namespace eng {
class Sprite;
}
class HintAnimation;
class SettingPanel;

// Makes and initialises a layer of class T; a layer whose initialisation
// fails is discarded.
template <class T>
T* createLayer() {
    T* layer = new T();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// A new scene holding one layer of class T: the static factory of every
// full-screen class.
template <class T>
eng::Scene* createSceneWith() {
    eng::Scene* scene = eng::Scene::create();
    if (T* layer = createLayer<T>()) {
        scene->addChild(layer);
        scene->setClearColor(clearColourOf(layer->getClassName()));
    }
    return scene;
}

// What every level lays over its content: its level-complete panel (at
// z 1000) and, for the levels that hint, the hint layer at `hintZ`.
SettingPanel* addLevelPanel(eng::Node* level);
std::pair<SettingPanel*, HintAnimation*> addLevelOverlays(eng::Node* level, int hintZ);

// What every game layer has.
class GameLayer : public eng::Layer {
public:
    // The class name, as the game names it (for logs and automation).
    std::string className() const;
    // A popup that carries its own level-complete panel stays where it is
    // when the panel shifts its host for wide screens.
    virtual bool keepsPlaceUnderPanel() const { return false; }
    // Whether the screen holds its touches now (a nudge waits meanwhile).
    virtual bool isWaiting() const { return isHeld(); }

protected:
    // The touch in this layer's coordinates.
    eng::Vec2 touchInLayer(const eng::Touch* touch) const;
    // The popups' way back: calls `handBack` with the parent if it is of the
    // expected class, and does nothing otherwise.
    template <class Parent, class F>
    void handBackTo(F&& handBack) const {
        if (auto* to = getParentAs<Parent>()) handBack(*to);
    }
    // Writes the last touch position to the log, as every screen does.
    void logTouch(const eng::Vec2& p) const;

    // The hold timer: while it runs an action, touch-began does nothing.
    // A hold of t seconds: a fresh t s delay on the hold timer.
    void Touch_Method(float seconds);
    // A hold of t seconds that ends with `then` (the hold timer runs both).
    void holdThen(float seconds, std::function<void()> then);
    bool isHeld() const;
    // Touches come back: a finger resting on the screen since the hold
    // begins its touch now.
    virtual void takeRestingFinger() {}

    // Creates and registers the one-by-one touch listener that calls the
    // four handlers below; popups swallow what they claim.
    eng::EventListenerTouchOneByOne* addTouchListener(bool swallowTouches);
    virtual bool onTouchBegan(eng::Touch* touch, eng::Event* event) = 0;
    virtual void onTouchMoved(eng::Touch* /*touch*/, eng::Event* /*event*/) {}
    // Remembers and logs where the finger left.
    virtual void onTouchEnded(eng::Touch* touch, eng::Event* event);
    virtual void onTouchCancelled(eng::Touch* touch, eng::Event* event) = 0;
    // A touch the system takes away (a call, a gesture, the browser's
    // cancel) taps nothing, but what it carried goes back as on a lift and
    // what it started (a loop) stops: the screen puts it back here. A screen
    // that must keep a tool says why.
    virtual void letGoOfCancelledTouch() {}

    eng::Vec2 touchLocation;
    // Usually the background; owned by the tree.
    eng::Node* holdTimer = nullptr;
};

class HoldTimerLayer : public GameLayer {
protected:
    // Registers the touch listener (calling the four handlers below) and a
    // back-key listener that does nothing. Popups swallow what they claim.
    void registerListeners(bool swallowTouches = false);
    // Registers another back-key listener.
    void Enable_Keyback();
    void takeRestingFinger() override;

    // Logs "touch cancelled" and lets go of what the touch carried.
    void onTouchCancelled(eng::Touch* touch, eng::Event* event) override;

    eng::EventListenerTouchOneByOne* touchListener = nullptr;
};

class ListenerLayer : public GameLayer {
protected:
    // Registers the listeners after `delay` seconds (2 s in most screens,
    // 0 s: on the next frame); popups that swallow what they claim say so.
    void scheduleTouchRegister(float delay = 2.0f, bool swallowTouches = false);
    // Creates, keeps and registers the touch and back-key listeners.
    void registerTouch(bool swallowTouches = false);
    void HoldTouchOFF(float seconds);
    void DisableTouch();
    void EnableTouch();
    void HoldKeyBackOFF(float seconds);
    void DisableBackKey();
    void EnableBackKey();
    bool isTouchEnabled() const;
    void takeRestingFinger() override;
    // Also before the listeners are registered and while touch is off.
    bool isWaiting() const override { return isHeld() || !isTouchEnabled(); }

    // A cancelled touch ends like a lifted finger: these screens act on a
    // touch as it begins and moves, and a lift only puts things back.
    void onTouchCancelled(eng::Touch* touch, eng::Event* event) override { onTouchEnded(touch, event); }
    virtual void onKeyReleased(eng::KeyCode /*key*/, eng::Event* /*event*/) {}

    eng::EventListenerTouchOneByOne* touchListener = nullptr;
    eng::EventListenerKeyboard* keyListener = nullptr;
};
