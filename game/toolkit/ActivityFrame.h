#pragma once
// The frame every screen, level and popup of the game stands on: a layer
// with a factory, a touch listener and a back-key listener, and a way to
// ignore touches for a while (a "hold"). Two styles exist:
//
// - HoldTimerLayer: a sprite of the screen is the hold timer; a hold of t s
//   runs a t s delay on it, and touch-began checks isHeld().
// - ListenerLayer: the listeners are registered 2 s after the screen is
//   built (while its opening motions run); a hold disables the touch
//   listener and enables it again t s later.
//
// The back key does nothing anywhere unless a screen says otherwise.
#include <string>

#include "engine/core/Scene.h"
#include "engine/input/EventListener.h"

namespace eng {
class Sprite;
}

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
    if (T* layer = createLayer<T>()) scene->addChild(layer);
    return scene;
}

// What every game layer has.
class GameLayer : public eng::Layer {
public:
    // The class name, as the game names it (for logs and automation).
    std::string className() const;
    // A popup that carries its own level-complete panel stays where it is
    // when the panel shifts its host for wide screens.
    virtual bool keepsPlaceUnderPanel() const { return false; }

protected:
    // The touch in this layer's coordinates.
    eng::Vec2 touchInLayer(const eng::Touch* touch) const;
    // The popups' way back: calls `handBack` with the parent if it is of the
    // expected class, and does nothing otherwise.
    template <class Parent, class F>
    void handBackTo(F&& handBack) const {
        if (auto* parent = getParentAs<Parent>()) handBack(*parent);
    }
    // Writes the last touch position to the log, as every screen does.
    void logTouch(const eng::Vec2& p) const;

    // Creates and registers the one-by-one touch listener that calls the
    // four handlers below; popups swallow what they claim.
    eng::EventListenerTouchOneByOne* addTouchListener(bool swallowTouches);
    virtual bool onTouchBegan(eng::Touch* touch, eng::Event* event) = 0;
    virtual void onTouchMoved(eng::Touch* /*touch*/, eng::Event* /*event*/) {}
    // Remembers and logs where the finger left.
    virtual void onTouchEnded(eng::Touch* touch, eng::Event* event);
    virtual void onTouchCancelled(eng::Touch* touch, eng::Event* event) = 0;

    eng::Vec2 touchLocation;
    // A debugging aid that is never set in the game.
    eng::Node* debugNode = nullptr;
};

class HoldTimerLayer : public GameLayer {
protected:
    // Registers the touch listener (calling the four handlers below) and a
    // back-key listener that does nothing. Popups swallow what they claim.
    void registerListeners(bool swallowTouches = false);
    // A hold of t seconds: a fresh t s delay on the hold timer.
    void Touch_Method(float seconds);
    bool isHeld() const;
    // Registers another back-key listener.
    void Enable_Keyback();

    void onTouchCancelled(eng::Touch* touch, eng::Event* event) override;

    eng::Node* holdTimer = nullptr;
    eng::EventListenerTouchOneByOne* touchListener = nullptr;
};

class ListenerLayer : public GameLayer {
protected:
    // Registers the listeners after `delay` seconds (2 s in most screens).
    void scheduleTouchRegister(float delay = 2.0f);
    // Creates, keeps and registers the touch and back-key listeners.
    void registerTouch(bool swallowTouches = false);
    void HoldTouchOFF(float seconds);
    void DisableTouch();
    void EnableTouch();
    void HoldKeyBackOFF(float seconds);
    void DisableBackKey();
    void EnableBackKey();
    bool isTouchEnabled() const;

    // A cancelled touch ends like a lifted finger.
    void onTouchCancelled(eng::Touch* touch, eng::Event* event) override { onTouchEnded(touch, event); }
    virtual void onKeyReleased(eng::KeyCode /*key*/, eng::Event* /*event*/) {}

    eng::EventListenerTouchOneByOne* touchListener = nullptr;
    eng::EventListenerKeyboard* keyListener = nullptr;
};
