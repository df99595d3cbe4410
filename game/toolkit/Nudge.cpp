#include "game/toolkit/Nudge.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/EventDispatcher.h"
#include "game/toolkit/ActivityFrame.h"
#include "game/toolkit/HintAnimation.h"

using namespace eng;

namespace {

// Over everything of the screen but its level-complete panel (z 1000).
constexpr int kNudgeZ = 999;

bool shownWithAncestors(const Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible() || node->getScaleX() == 0 || node->getScaleY() == 0) return false;
    return true;
}

// Whether a hint layer other than `own` shows a hand or an arrow.
bool otherHintShows(const Node* node, const HintAnimation* own) {
    if (auto* hint = dynamic_cast<const HintAnimation*>(node)) {
        if (hint == own || !shownWithAncestors(hint)) return false;
        return hint->isTapHandShowing() || hint->isArrowShowing();
    }
    for (const Node* child : node->getChildren())
        if (otherHintShows(child, own)) return true;
    return false;
}

// A popup (any game layer) lies over the screen while it is shown.
bool popupOver(const Node* screen) {
    for (const Node* child : screen->getChildren()) {
        if (dynamic_cast<const GameLayer*>(child)) {
            if (child->isVisible()) return true;
            continue;
        }
        if (popupOver(child)) return true;
    }
    return false;
}

}  // namespace

Vec2 middleIn(const Node* screen, const Node* thing) {
    Rect box = thing->getBoundingBox();
    Vec2 middle{box.getMidX(), box.getMidY()};
    if (const Node* parent = thing->getParent()) middle = parent->convertToWorldSpace(middle);
    return screen->convertToNodeSpace(middle);
}

std::optional<NudgeStep> tapOn(const Node* screen, const Node* thing) {
    if (!thing || !shownWithAncestors(thing) || thing->getOpacity() == 0) return std::nullopt;
    Vec2 at = middleIn(screen, thing);
    Vec2 world = screen->convertToWorldSpace(at);
    Size view = Director::getInstance()->getVisibleSize();
    if (world.x < 0 || world.y < 0 || world.x > view.width || world.y > view.height) return std::nullopt;
    NudgeStep step;
    step.thing = thing;
    step.tap = at;
    return step;
}

bool liesInside(const Node* view, const Node* thing) {
    const Node* parent = view->getParent();
    if (!parent || !thing->getParent()) return false;
    Rect shown = view->getBoundingBox();
    Rect box = thing->getBoundingBox();
    for (Vec2 corner : {Vec2{box.getMinX(), box.getMinY()}, Vec2{box.getMaxX(), box.getMaxY()}})
        if (!shown.containsPoint(parent->convertToNodeSpace(thing->getParent()->convertToWorldSpace(corner))))
            return false;
    return true;
}

bool isReady(const Node* screen, const Node* thing) {
    if (!thing || thing->getOpacity() != 255 || !tapOn(screen, thing)) return false;
    for (const Node* node = thing; node && node != screen; node = node->getParent())
        if (node->getNumberOfRunningActions() > 0) return false;
    return true;
}

bool Nudge::childFollows = false;
int Nudge::shownCount = 0;
uint64_t Nudge::decidedAt = 0;

Nudge::~Nudge() {
    if (showing) --shownCount;
}

Nudge* Nudge::addTo(GameLayer* screen, NextStep next) {
    auto* nudge = new Nudge();
    nudge->autorelease();
    nudge->screen = screen;
    nudge->next = std::move(next);
    nudge->hint = createLayer<HintAnimation>();
    nudge->addChild(nudge->hint);
    screen->addChild(nudge, kNudgeZ);
    nudge->scheduleUpdate();
    return nudge;
}

bool Nudge::screenIsQuiet() {
    const Director* director = Director::getInstance();
    // A popup opening or closing grows or shrinks from frame to frame.
    Vec2 scale{screen->getScaleX(), screen->getScaleY()};
    bool moving = scale != lastScale || screen->getPosition() != lastPosition;
    lastScale = scale;
    lastPosition = screen->getPosition();
    if (moving || screen->isWaiting() || popupOver(screen)) return false;
    const Node* scene = director->getRunningScene();
    return scene && !otherHintShows(scene, hint);
}

void Nudge::update(float dt) {
    if (Director::getInstance()->getEventDispatcher()->activeTouch()) {
        fingerDown(dt);
        return;
    }
    touching = false;
    if (carrying) {
        hide();
        return;
    }
    std::optional<NudgeStep> step = screenIsQuiet() ? next() : std::nullopt;
    if (!step) {
        hide();
        return;
    }
    if (showing) {
        // Something changed under the hand: the child did something.
        if (step->thing != shownThing || step->arrow.has_value() != shownArrow) hide();
        return;
    }
    idle += dt;
    if (idle >= (childFollows ? kFollowedSeconds : kIdleSeconds)) show(*step);
}

// The child acts: the hand goes at once; for a drag the arrow stays while
// the finger carries the thing to it, until the step is done (the screen's
// next step, which still names the thing while it is in the hand, moves on)
// or the finger lifts.
void Nudge::fingerDown(float dt) {
    if (!touching) {
        idle = 0;
        touching = true;
        // The nudge that shows decides, the others only when none shows: a
        // touch on what the hand showed follows the nudges.
        uint64_t frame = Director::getInstance()->getTotalFrames();
        if (showing) {
            const Touch* touch = Director::getInstance()->getEventDispatcher()->activeTouch();
            childFollows = screen->convertTouchToNodeSpace(touch).distance(shownTap) < 80;
            decidedAt = frame;
        } else if (shownCount == 0 && decidedAt != frame) {
            childFollows = false;
        }
    }
    if (!showing) {
        holdWithNothingShown(dt);
        return;
    }
    if (!shownArrow) {
        hide();
        return;
    }
    if (!carrying) {
        carrying = true;
        hint->HideTapHand();
        return;
    }
    // Carried to its place: the arrow goes, before the finger lifts.
    std::optional<NudgeStep> step = next();
    if (!step || step->thing != shownThing || step->arrow != shownArrowAt) hide();
}

// A thing taken that shows no arrow of its own: after a while held with no
// hint showing, the arrow alone shows where it goes.
void Nudge::holdWithNothingShown(float dt) {
    std::optional<NudgeStep> step = screenIsQuiet() ? next() : std::nullopt;
    if (!step || !step->carried || !step->arrow) {
        idle = 0;
        return;
    }
    idle += dt;
    if (idle < kIdleSeconds) return;
    show(*step);
    carrying = true;
}

void Nudge::show(const NudgeStep& step) {
    showing = true;
    ++shownCount;
    shownThing = step.thing;
    shownArrow = step.arrow.has_value();
    shownArrowAt = step.arrow;
    shownTap = step.stroke.empty() ? step.tap : step.stroke.front();
    if (step.stroke.size() > 1)
        hint->ShowTracingHand(step.stroke, 0);
    else if (!step.carried)
        hint->ShowTapHintHand(step.tap, 0, 0);
    if (step.arrow) hint->ShowArrowHint(*step.arrow, 0, 0, 0);
}

void Nudge::hide() {
    idle = 0;
    if (!showing) return;
    showing = false;
    --shownCount;
    carrying = false;
    shownThing = nullptr;
    hint->HideHint();
}
