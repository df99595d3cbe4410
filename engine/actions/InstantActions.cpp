/*
 * Actions that do all their work in a single update and ignore the progress passed to it. Settings
 * are stored by create, and clone builds a fresh action from the same settings without the target.
 * Those that change a node do nothing without a target, and the flips also need it to be a sprite.
 * New objects are autoreleased, so whoever keeps one must retain it, as the action manager and the
 * composites do.
 */
#include "engine/actions/InstantActions.h"

#include "engine/core/Node.h"
#include "engine/core/Sprite.h"

namespace eng {

CallFunc* CallFunc::create(std::function<void()> f) {
    auto* a = makeAutoreleased<CallFunc>();
    a->function = std::move(f);
    return a;
}

// Copies the function object with its captures; captured pointers still lead to the same objects
// in both actions.
CallFunc* CallFunc::clone() const { return create(function); }

void CallFunc::update(float) {
    // The call may stop this action or remove its node; nothing after it
    // touches either.
    if (function) function();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> f) {
    auto* a = makeAutoreleased<CallFuncN>();
    a->function = std::move(f);
    return a;
}

CallFuncN* CallFuncN::clone() const { return create(function); }

// Needs a target to pass on, unlike CallFunc, which runs its function without one.
void CallFuncN::update(float) {
    if (function && target) function(target);
}

Show* Show::create() { return makeAutoreleased<Show>(); }
Show* Show::clone() const { return create(); }
void Show::update(float) {
    if (target) target->setVisible(true);
}

Hide* Hide::create() { return makeAutoreleased<Hide>(); }
Hide* Hide::clone() const { return create(); }
void Hide::update(float) {
    if (target) target->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() { return makeAutoreleased<ToggleVisibility>(); }
ToggleVisibility* ToggleVisibility::clone() const { return create(); }
void ToggleVisibility::update(float) {
    // Depends on the state found when it runs, so two in a row cancel out, where a repeated Show
    // or Hide changes nothing more.
    if (target) target->setVisible(!target->isVisible());
}

Place* Place::create(const Vec2& position) {
    auto* a = makeAutoreleased<Place>();
    a->position = position;
    return a;
}

Place* Place::clone() const { return create(position); }
// Sets the stored position outright, wherever the node was before.
void Place::update(float) {
    if (target) target->setPosition(position);
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* a = makeAutoreleased<RemoveSelf>();
    a->cleanup = cleanup;
    return a;
}

RemoveSelf* RemoveSelf::clone() const { return create(cleanup); }

// Removal comes last, so nothing here uses the node afterwards. When the manager runs the action,
// its own reference to the node lasts until the sweep.
void RemoveSelf::update(float) {
    // Clean-up stops this action too, which clears `target`.
    if (Node* node = target) node->removeFromParentAndCleanup(cleanup);
}

FlipX* FlipX::create(bool flipped) {
    auto* a = makeAutoreleased<FlipX>();
    a->flipped = flipped;
    return a;
}

FlipX* FlipX::clone() const { return create(flipped); }
void FlipX::update(float) {
    // The cast gives null for a missing target as well as for other node types, so one test covers
    // both. The flag is set, not toggled, so running this again changes nothing.
    if (auto* sprite = dynamic_cast<Sprite*>(target)) sprite->setFlippedX(flipped);
}

FlipY* FlipY::create(bool flipped) {
    auto* a = makeAutoreleased<FlipY>();
    a->flipped = flipped;
    return a;
}

FlipY* FlipY::clone() const { return create(flipped); }
void FlipY::update(float) {
    if (auto* sprite = dynamic_cast<Sprite*>(target)) sprite->setFlippedY(flipped);
}

}  // namespace eng
