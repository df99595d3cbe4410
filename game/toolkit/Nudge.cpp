#include "game/toolkit/Nudge.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/EventDispatcher.h"
#include "game/toolkit/ActivityFrame.h"
#include "game/toolkit/HintAnimation.h"
#include "game/toolkit/NodeMarks.h"

using namespace eng;

namespace {

// Over everything of the screen but its level-complete panel (z 1000).
constexpr int kNudgeZ = 999;

bool shownWithAncestors(const Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible() || node->getScaleX() == 0 || node->getScaleY() == 0) return false;
    return true;
}

// Whether a hint layer not of the nudge `own` shows a hand or an arrow.
bool otherHintShows(const Node* node, const Node* own) {
    if (auto* hint = dynamic_cast<const HintAnimation*>(node)) {
        if (hint->getParent() == own || !shownWithAncestors(hint)) return false;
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
    if (!thing || thing->getOpacity() != kOpenToTouch || !tapOn(screen, thing)) return false;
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

Nudge* Nudge::addTo(GameLayer* screen, NextStep next, float waitSeconds) {
    auto* nudge = new Nudge();
    nudge->autorelease();
    nudge->screen = screen;
    nudge->next = std::move(next);
    nudge->waitSeconds = waitSeconds;
    nudge->hint = createLayer<HintAnimation>();
    nudge->addChild(nudge->hint);
    nudge->cue = createLayer<HintAnimation>();
    nudge->addChild(nudge->cue);
    screen->addChild(nudge, kNudgeZ);
    nudge->scheduleUpdate();
    return nudge;
}

bool Nudge::isCueShowing() const { return cue->isRubHandShowing(); }

namespace {

constexpr uint64_t kMoving = ~uint64_t{0};

void takeShot(const Node* node, std::vector<std::pair<const Node*, uint64_t>>& shot) {
    if (dynamic_cast<const HintAnimation*>(node) || dynamic_cast<const Nudge*>(node)) return;
    // What moves on its own (a fade, a pulse) is looked at once it rests.
    uint64_t value = node->getNumberOfRunningActions() > 0
                         ? kMoving
                         : uint64_t(uint32_t(node->getTag())) << 16 | uint64_t(node->getOpacity()) << 1 |
                               uint64_t(node->isVisible());
    shot.emplace_back(node, value);
    for (const Node* child : node->getChildren()) takeShot(child, shot);
}

}  // namespace

Nudge::Snapshot Nudge::snapshot() const {
    Snapshot shot;
    shot.nodes.reserve(touchBase.nodes.size());
    takeShot(screen, shot.nodes);
    return shot;
}

bool Nudge::differs(const Snapshot& before, const Snapshot& now) {
    if (before.nodes.size() != now.nodes.size()) return true;
    for (size_t i = 0; i < now.nodes.size(); ++i) {
        const auto& [node, value] = now.nodes[i];
        if (node != before.nodes[i].first) return true;
        if (value != kMoving && before.nodes[i].second != kMoving && value != before.nodes[i].second) return true;
    }
    return false;
}

void Nudge::progress() {
    idle = 0;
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
    return scene && !otherHintShows(scene, this);
}

void Nudge::update(float dt) {
    const bool down = Director::getInstance()->getEventDispatcher()->activeTouch() != nullptr;
    quiet = screenIsQuiet();
    std::optional<NudgeStep> step = quiet ? next() : std::nullopt;
    // The screen moved on to another step: progress. (Its step counts while
    // its own hints show it, too.)
    if (!down) {
        std::optional<NudgeStep> now = quiet ? step : next();
        if (now) {
            if (stepThing && now->thing != stepThing) progress();
            stepThing = now->thing;
        }
    }
    idle += dt;
    // The step done (the screen holds after it) or another thing to do: the
    // work under the rubbing hand is over.
    if (cueThing && (screen->isWaiting() || popupOver(screen) || (step && step->thing != cueThing))) hideCue();
    if (down) {
        fingerDown(dt);
        return;
    }
    touchBase = snapshot();
    if (touching) {
        touching = false;
        if (arrowWent) {
            liftedAt = arrowAt;
            liftedFor = 0;
        }
    }
    afterLift(dt);
    if (carrying) {
        hide();
        return;
    }
    if (!step) {
        hide();
        return;
    }
    if (showing) {
        // Something changed under the hand: the child did something.
        if (step->thing != shownThing || step->arrow.has_value() != shownArrow ||
            (step->stroke.size() > 1) != shownStroke)
            hide();
        return;
    }
    float wait = childFollows ? std::min(kFollowedSeconds, waitSeconds) : waitSeconds;
    if (idle >= wait) show(*step);
}

bool Nudge::anArrowShows(Vec2& at) const {
    std::function<bool(const Node*)> look = [&](const Node* node) {
        if (auto* other = dynamic_cast<const HintAnimation*>(node)) {
            if (other == cue || !shownWithAncestors(other) || !other->isArrowShowing()) return false;
            at = screen->convertToNodeSpace(other->convertToWorldSpace(other->arrowRestPoint()));
            return true;
        }
        for (const Node* child : node->getChildren())
            if (look(child)) return true;
        return false;
    };
    const Node* scene = Director::getInstance()->getRunningScene();
    return scene && look(scene);
}

// The child acts: the hand goes at once; for a drag the arrow stays while
// the finger carries the thing to it, until the step is done (the screen's
// next step, which still names the thing while it is in the hand, moves on)
// or the finger lifts. What the touch changes is progress.
void Nudge::fingerDown(float dt) {
    const Touch* touch = Director::getInstance()->getEventDispatcher()->activeTouch();
    // What the touch changes is measured from the frame before it began:
    // what it takes, it takes as it begins.
    Snapshot now = snapshot();
    if (differs(touchBase, now)) progress();
    touchBase = std::move(now);
    if (!touching) {
        touching = true;
        touchThing = stepThing;
        arrowSeen = arrowWent = false;
        stillFor = 0;
        fingerAt = screen->convertTouchToNodeSpace(touch);
        liftedAt.reset();
        // The nudge that shows decides, the others only when none shows: a
        // touch on what the hand showed follows the nudges.
        uint64_t frame = Director::getInstance()->getTotalFrames();
        if (showing) {
            childFollows = fingerAt.distance(shownTap) < 80;
            decidedAt = frame;
        } else if (shownCount == 0 && decidedAt != frame) {
            childFollows = false;
        }
    }
    watchForRubbing(dt);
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

// An arrow that goes under the finger while the step stays: a finger that
// rests there is shown to rub.
void Nudge::watchForRubbing(float dt) {
    const Touch* touch = Director::getInstance()->getEventDispatcher()->activeTouch();
    Vec2 finger = screen->convertTouchToNodeSpace(touch);
    // Any move is a rub the screen counts; still is no move at all.
    stillFor = finger != fingerAt ? 0 : stillFor + dt;
    fingerAt = finger;
    Vec2 at;
    if (anArrowShows(at)) {
        arrowSeen = true;
        arrowWent = false;
        arrowAt = at;
        return;
    }
    if (!arrowSeen) return;
    // Gone with a hold: a step done at a stroke (a cut, a thorn pulled),
    // not one that goes on under the finger.
    if (screen->isWaiting()) {
        arrowSeen = arrowWent = false;
        return;
    }
    arrowWent = true;
    if (stillFor >= kRestSeconds && !cue->isRubHandShowing() && touchThing) showCue(arrowAt);
}

// Lifted with an arrow gone: once the screen says its step again, the same
// step means the work there goes on. The cue stays until the step moves on.
void Nudge::afterLift(float dt) {
    if (!liftedAt) return;
    liftedFor += dt;
    std::optional<NudgeStep> step = next();
    if (step) {
        if (step->thing == touchThing && touchThing) showCue(*liftedAt);
        liftedAt.reset();
    } else if (liftedFor > 3) {
        liftedAt.reset();
    }
}

void Nudge::showCue(Vec2 at) {
    cueThing = touchThing;
    cue->ShowRubHand(at);
}

void Nudge::hideCue() {
    cueThing = nullptr;
    cue->HideHint();
}

// A thing taken that shows no arrow of its own: after a while held with no
// hint showing, the arrow alone shows where it goes.
void Nudge::holdWithNothingShown(float) {
    std::optional<NudgeStep> step = quiet ? next() : std::nullopt;
    if (!step || !step->carried || !step->arrow) return;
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
    shownStroke = step.stroke.size() > 1;
    shownTap = step.stroke.empty() ? step.tap : step.stroke.front();
    if (step.stroke.size() > 1)
        hint->ShowTracingHand(step.stroke, 0);
    else if (!step.carried)
        hint->ShowTapHintHand(step.tap, 0, 0);
    if (step.arrow) hint->ShowArrowHint(*step.arrow, 0, 0, 0);
}

void Nudge::hide() {
    if (!showing) return;
    showing = false;
    --shownCount;
    carrying = false;
    shownThing = nullptr;
    hint->HideHint();
}
