/*
 * Keeps the registered listeners and delivers touches and keys by walking an ordered snapshot of
 * them. Handlers may add or remove listeners while that walk runs, so removal only clears a mark,
 * and the listener stays listed and retained until sweep() runs with no dispatch in progress. A
 * beginning touch collects claims, and its later phases go only to claimants. Scene-graph
 * listeners are also filed by node, for pausing, removal and the walk over the running scene.
 */
#include "engine/input/EventDispatcher.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"

namespace eng {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* listener = new EventListenerTouchOneByOne();
    listener->autorelease();
    return listener;
}

bool EventListenerTouchOneByOne::hasClaimed(int touchId) const {
    return std::find(claimedTouches.begin(), claimedTouches.end(), touchId) != claimedTouches.end();
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* listener = new EventListenerKeyboard();
    listener->autorelease();
    return listener;
}

Vec2 Touch::getLocation() const { return Director::getInstance()->convertToGL(current); }
Vec2 Touch::getPreviousLocation() const { return Director::getInstance()->convertToGL(previous); }
Vec2 Touch::getStartLocation() const { return Director::getInstance()->convertToGL(start); }

EventDispatcher::~EventDispatcher() { removeAllEventListeners(); }

// The claims are dropped without calling onTouchCancelled. Left in place, they would make a later
// touch with the same id look already claimed.
void EventDispatcher::resetTouch() {
    touchActive = false;
    for (EventListener* l : listeners)
        if (l->getType() == EventListener::Type::TouchOneByOne)
            static_cast<EventListenerTouchOneByOne*>(l)->claimedTouches.clear();
}

bool EventDispatcher::offerActiveTouch(EventListenerTouchOneByOne* listener) {
    if (!touchActive || !listener || !isLive(listener) || !listener->onTouchBegan ||
        listener->hasClaimed(touch.getId()))
        return false;
    // The handler may remove its own listener; this reference keeps it alive through the lines
    // after the call, and the raised counter holds back the sweep.
    listener->retain();
    ++dispatching;
    Event event;
    event.setCurrentTarget(listener->node);
    bool took = listener->onTouchBegan(&touch, &event);
    if (took) listener->claimedTouches.push_back(touch.getId());
    --dispatching;
    listener->release();
    if (!dispatching) sweep();
    return took;
}

bool EventDispatcher::isTouchClaimed() const {
    if (!touchActive) return false;
    // A removed listener can still be listed with its claim until the sweep, so the mark is
    // checked first.
    for (const EventListener* l : listeners)
        if (l->registered && l->getType() == EventListener::Type::TouchOneByOne &&
            static_cast<const EventListenerTouchOneByOne*>(l)->hasClaimed(touch.getId()))
            return true;
    return false;
}

// A listener removed during a dispatch stays listed until the sweep; adding
// it again must not list it twice.
void EventDispatcher::track(EventListener* listener) {
    // Setting the mark first also cancels a pending removal: the sweep then keeps the listener,
    // with the reference it already has.
    listener->registered = true;
    if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end()) return;
    listener->retain();
    listeners.push_back(listener);
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    // A listener already registered is ignored, so it must be removed before it can move to
    // another node. The node is stored without a retain.
    if (!listener || !node || listener->registered) return;
    track(listener);
    listener->node = node;
    listener->paused = !node->isRunning();
    byNode[node].push_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener || listener->registered || priority == 0) return;
    track(listener);
    listener->fixedPriority = priority;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->registered) return;
    listener->registered = false;
    if (listener->node) {
        auto it = byNode.find(listener->node);
        if (it != byNode.end()) {
            std::erase(it->second, listener);
            if (it->second.empty()) byNode.erase(it);
        }
        listener->node = nullptr;
    }
    needsSweep = true;
    if (!dispatching) sweep();
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    auto it = byNode.find(node);
    if (it == byNode.end()) return;
    // Works on a copy, since each removal erases from this very vector and drops the map entry
    // with the last one.
    std::vector<EventListener*> owned = it->second;
    for (EventListener* listener : owned) removeEventListener(listener);
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<EventListener*> all = listeners;
    for (EventListener* listener : all) removeEventListener(listener);
}

void EventDispatcher::pauseEventListenersForTarget(Node* node) {
    auto it = byNode.find(node);
    if (it != byNode.end())
        for (EventListener* listener : it->second) listener->paused = true;
}

void EventDispatcher::resumeEventListenersForTarget(Node* node) {
    auto it = byNode.find(node);
    if (it != byNode.end())
        for (EventListener* listener : it->second) listener->paused = false;
}

void EventDispatcher::sweep() {
    if (!needsSweep) return;
    needsSweep = false;
    std::vector<EventListener*> gone;
    std::erase_if(listeners, [&](EventListener* l) {
        if (l->registered) return false;
        gone.push_back(l);
        return true;
    });
    // Released only after the list is compacted, so whatever a listener's destruction sets off
    // finds the list already whole.
    for (EventListener* l : gone) l->release();
}

bool EventDispatcher::isLive(const EventListener* listener) const {
    return listener->registered && listener->enabled && !listener->paused;
}

void EventDispatcher::collectSceneGraphListeners(Node* node, EventListener::Type type,
                                                 std::vector<EventListener*>& out) const {
    // Drawing order: negative z children, the node, then the rest.
    const auto& kids = node->getChildren();
    // Relies on the children being sorted by z order: with -2, -1, 0, 3 the first two come before
    // the node, and the index carries on with the others after it.
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) collectSceneGraphListeners(kids[i], type, out);
    if (auto it = byNode.find(node); it != byNode.end())
        for (EventListener* l : it->second)
            if (l->getType() == type) out.push_back(l);
    for (; i < kids.size(); ++i) collectSceneGraphListeners(kids[i], type, out);
}

std::vector<EventListener*> EventDispatcher::listenersInOrder(EventListener::Type type) const {
    std::vector<EventListener*> before, graph, after;
    for (EventListener* l : listeners) {
        // Listeners with a node are skipped here and come from the tree walk instead, which leaves
        // out nodes outside the running scene.
        if (!l->registered || l->getType() != type || l->node) continue;
        (l->fixedPriority < 0 ? before : after).push_back(l);
    }
    auto byPriority = [](EventListener* a, EventListener* b) { return a->fixedPriority < b->fixedPriority; };
    // Equal priorities keep registration order. Priorities 5, -1 and -3 give -3, -1, the scene
    // graph, then 5.
    std::stable_sort(before.begin(), before.end(), byPriority);
    std::stable_sort(after.begin(), after.end(), byPriority);
    if (Scene* scene = Director::getInstance()->getRunningScene()) {
        collectSceneGraphListeners(scene, type, graph);
        // The reversal also applies within one node: the listener added last is asked first.
        std::reverse(graph.begin(), graph.end());
    }
    std::vector<EventListener*> ordered = std::move(before);
    ordered.insert(ordered.end(), graph.begin(), graph.end());
    ordered.insert(ordered.end(), after.begin(), after.end());
    return ordered;
}

void EventDispatcher::dispatchTouch(TouchPhase phase, int touchId, Vec2 viewPoint) {
    if (phase == TouchPhase::Began) {
        // A refused touch is refused whole, because its later phases then fail the test below.
        // Disabling the dispatcher midway does not stop a touch already begun.
        if (touchActive || !enabled || Director::getInstance()->isInTransition()) return;
        touch = Touch(touchId, viewPoint);
        touchActive = true;
    } else {
        if (!touchActive || touch.getId() != touchId) return;
        touch.moveTo(viewPoint);
    }

    std::vector<EventListener*> ordered = listenersInOrder(EventListener::Type::TouchOneByOne);
    // Listeners added by a handler are not in this snapshot and wait for the next event; those
    // removed stay alive for the loop.
    for (EventListener* l : ordered) l->retain();
    ++dispatching;
    Event event;
    for (EventListener* base : ordered) {
        auto* l = static_cast<EventListenerTouchOneByOne*>(base);
        if (phase == TouchPhase::Began) {
            // Checked at each turn, because an earlier handler may have disabled or removed this
            // one.
            if (!isLive(l) || !l->onTouchBegan) continue;
            event.setCurrentTarget(l->node);
            if (l->onTouchBegan(&touch, &event)) {
                l->claimedTouches.push_back(touchId);
                if (l->swallow) break;
            }
        } else {
            if (!l->hasClaimed(touchId)) continue;
            bool finished = phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
            // The claim outlives a disabled spell but not the touch itself.
            if (finished) std::erase(l->claimedTouches, touchId);
            if (!isLive(l)) continue;
            event.setCurrentTarget(l->node);
            auto& handler = phase == TouchPhase::Moved   ? l->onTouchMoved
                            : phase == TouchPhase::Ended ? l->onTouchEnded
                                                         : l->onTouchCancelled;
            if (handler) handler(&touch, &event);
            // Reached even without a handler; a listener that is not live was skipped above and
            // swallows nothing.
            if (l->swallow) break;
        }
        if (event.isStopped()) break;
    }
    --dispatching;
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        // Cleared only after the handlers, so they still see activeTouch(), and a touch begun from
        // inside one is refused.
        touchActive = false;
        // A swallowing listener ends delivery; drop the claims behind it.
        for (EventListener* base : ordered)
            std::erase(static_cast<EventListenerTouchOneByOne*>(base)->claimedTouches, touchId);
    }
    for (EventListener* l : ordered) l->release();
    if (!dispatching) sweep();
}

void EventDispatcher::dispatchKey(KeyCode key, bool pressed) {
    // Keys have no claims: live listeners are asked in turn until one stops the event. This test
    // covers releases too, so a key let go while disabled is not reported.
    if (!enabled) return;
    std::vector<EventListener*> ordered = listenersInOrder(EventListener::Type::Keyboard);
    for (EventListener* l : ordered) l->retain();
    ++dispatching;
    Event event;
    for (EventListener* base : ordered) {
        auto* l = static_cast<EventListenerKeyboard*>(base);
        if (!isLive(l)) continue;
        event.setCurrentTarget(l->node);
        auto& handler = pressed ? l->onKeyPressed : l->onKeyReleased;
        if (handler) handler(key, &event);
        if (event.isStopped()) break;
    }
    --dispatching;
    for (EventListener* l : ordered) l->release();
    if (!dispatching) sweep();
}

}  // namespace eng
