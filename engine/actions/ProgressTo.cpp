/*
 * Moves a percentage from a start value to an end value through the PercentageTarget interface,
 * which is looked up once when the action starts.
 */
#include "engine/actions/ProgressTo.h"

#include "engine/core/Node.h"

namespace eng {

ProgressTo* ProgressTo::create(float duration, float percent) {
    auto* a = makeAutoreleased<ProgressTo>();
    a->initWithDuration(duration);
    a->to = percent;
    return a;
}

ProgressTo* ProgressTo::clone() const { return create(duration, to); }

void ProgressTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    bar = dynamic_cast<PercentageTarget*>(t);
    from = bar ? bar->getPercentage() : 0;
}

void ProgressTo::stop() {
    // The pointer is a view of the node, not a reference that keeps it alive, so it is dropped
    // with the run.
    bar = nullptr;
    ActionInterval::stop();
}

void ProgressTo::update(float t) {
    if (bar) bar->setPercentage(t == 1.0f ? to : from + (to - from) * t);
}

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercent, float toPercent) {
    auto* a = makeAutoreleased<ProgressFromTo>();
    a->initWithDuration(duration);
    a->start = fromPercent;
    a->to = toPercent;
    return a;
}

ProgressFromTo* ProgressFromTo::clone() const { return create(duration, start, to); }

void ProgressFromTo::startWithTarget(Node* t) {
    // Finds the bar and sets from to its current value, so the override has to follow.
    ProgressTo::startWithTarget(t);
    from = start;
}

}  // namespace eng
