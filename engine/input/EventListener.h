#pragma once
// Listeners receive touches or keys for a node. A disabled listener receives
// nothing, not even the rest of a touch it has claimed; the claim survives,
// so enabling it again resumes that touch where it is.
#include <functional>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/input/Touch.h"

namespace eng {

class Node;

class EventListener : public Ref {
public:
    enum class Type { TouchOneByOne, Keyboard };

    Type getType() const { return type; }
    void setEnabled(bool e) { enabled = e; }
    bool isEnabled() const { return enabled; }
    Node* getNode() const { return node; }

protected:
    explicit EventListener(Type t) : type(t) {}

private:
    friend class EventDispatcher;
    Type type;
    bool enabled = true;
    bool paused = false;
    bool registered = false;
    Node* node = nullptr;
    int fixedPriority = 0;
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();

    // Returns whether the listener claims the touch; only claimed touches
    // are moved, ended, cancelled and swallowed.
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    void setSwallowTouches(bool s) { swallow = s; }
    bool isSwallowTouches() const { return swallow; }
    bool hasClaimed(int touchId) const;

private:
    friend class EventDispatcher;
    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}
    bool swallow = false;
    std::vector<int> claimedTouches;
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();

    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

private:
    EventListenerKeyboard() : EventListener(Type::Keyboard) {}
};

}  // namespace eng
