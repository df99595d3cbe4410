#pragma once
// Delivers touches and keys to listeners. Scene-graph listeners are asked in
// reverse drawing order of their nodes (what is drawn on top is asked first);
// fixed-priority listeners with a negative priority come before them and
// positive ones after. Listeners of nodes outside the running scene are
// paused. One finger at a time: while a touch is down, other fingers are
// ignored.
#include <unordered_map>
#include <vector>

#include "engine/input/EventListener.h"

namespace eng {

class Node;

class EventDispatcher {
public:
    enum class TouchPhase { Began, Moved, Ended, Cancelled };

    ~EventDispatcher();

    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);
    void removeAllEventListeners();
    void pauseEventListenersForTarget(Node* node);
    void resumeEventListenersForTarget(Node* node);

    // A touch event at a point in view pixels (top-left origin).
    void dispatchTouch(TouchPhase phase, int touchId, Vec2 viewPoint);
    void dispatchKey(KeyCode key, bool pressed);

    // Forgets a finger left down (the scene it touched is gone).
    void resetTouch();
    void setEnabled(bool e) { enabled = e; }
    bool isEnabled() const { return enabled; }
    // The touch being delivered, if a finger is down.
    const Touch* activeTouch() const { return touchActive ? &touch : nullptr; }
    // Whether some listener has claimed the finger that is down.
    bool isTouchClaimed() const;
    // Offers the finger that is down to `listener` as a touch beginning now,
    // unless it has it already or is not live (touches that come back while
    // the finger rests). Whether it took it.
    bool offerActiveTouch(EventListenerTouchOneByOne* listener);

private:
    std::vector<EventListener*> listenersInOrder(EventListener::Type type) const;
    void collectSceneGraphListeners(Node* node, EventListener::Type type, std::vector<EventListener*>& out) const;
    bool isLive(const EventListener* listener) const;
    void track(EventListener* listener);
    void sweep();

    std::vector<EventListener*> listeners;  // in registration order
    std::unordered_map<Node*, std::vector<EventListener*>> byNode;
    int dispatching = 0;
    bool needsSweep = false;
    bool enabled = true;
    Touch touch;
    bool touchActive = false;
};

}  // namespace eng
