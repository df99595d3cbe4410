/*
 * Keeps the time itself and feeds eased progress to a retained inner action's update, never
 * calling its step.
 */
#include "engine/actions/ActionEase.h"

namespace eng {

ActionEase::~ActionEase() {
    if (inner) inner->release();
}

void ActionEase::wrap(ActionInterval* action) {
    // Retained before the release, so wrapping the action already held cannot free it.
    action->retain();
    if (inner) inner->release();
    inner = action;
    initWithDuration(action->getDuration());
}

void ActionEase::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    inner->startWithTarget(t);
}

void ActionEase::stop() {
    inner->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) { inner->update(ease(t)); }

}  // namespace eng
