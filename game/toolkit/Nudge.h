#pragma once
// A nudge: when a child has done nothing for 6 s and no hint of the screen
// is showing, the tap hand (and, for a drag, the arrow) shows one next
// useful thing to do. It goes as soon as a finger touches the screen; for a
// drag the arrow stays while the finger carries the thing to it. A child who
// follows one is shown the next after a second, on this screen or the next.
//
// A screen adds one with Nudge::addTo() and says, when asked, what its next
// step is. The nudge lives in its own hint layer over the screen; it never
// takes a touch and never changes what the screen keeps. It waits while the
// screen holds its touches, while the screen itself moves (a popup opening),
// while a popup lies over it, while any hint shows, and while a finger is
// down.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/Node.h"

class GameLayer;
class HintAnimation;

struct NudgeStep {
    // What the hand shows; a new thing ends the nudge of the old one.
    const eng::Node* thing = nullptr;
    // The hand's fingertip, in the screen's space.
    eng::Vec2 tap;
    // For a drag: where the arrow shows what to carry it to.
    std::optional<eng::Vec2> arrow;
    // For a stroke: the hand moves along these points instead of tapping.
    std::vector<eng::Vec2> stroke;
    // The thing is in the finger already and shows no arrow of its own: held
    // for a while with nothing showing, the arrow alone shows where it goes.
    bool carried = false;
};

// The middle of `thing` in the space of `screen` (its parent's box mapped
// through to the screen), for a step that taps it.
eng::Vec2 middleIn(const eng::Node* screen, const eng::Node* thing);
// A step that taps `thing`, or nothing when `thing` is not where a child can
// see it (off the design area or hidden).
std::optional<NudgeStep> tapOn(const eng::Node* screen, const eng::Node* thing);
// Whether the whole of `thing` lies inside the box of `view`.
bool liesInside(const eng::Node* view, const eng::Node* thing);

// A step that taps the first of `things` that shows whole inside `view` (a
// list that shows only part of what it holds).
template <class Things>
std::optional<NudgeStep> tapOnFirstIn(const eng::Node* screen, const eng::Node* view, const Things& things) {
    for (const auto* thing : things)
        if (liesInside(view, thing)) return tapOn(screen, thing);
    return std::nullopt;
}

// Whether a child can take `thing` now: shown at full opacity, on screen,
// and still (neither it nor what carries it is coming or going).
bool isReady(const eng::Node* screen, const eng::Node* thing);
// A step that taps the first of `things` that is ready and that `usable`
// accepts (a tag that marks it used, say).
template <class Things, class Usable>
std::optional<NudgeStep> tapOnFirstReady(const eng::Node* screen, const Things& things, Usable&& usable) {
    for (const auto* thing : things)
        if (usable(thing) && isReady(screen, thing)) return tapOn(screen, thing);
    return std::nullopt;
}
template <class Things>
std::optional<NudgeStep> tapOnFirstReady(const eng::Node* screen, const Things& things) {
    return tapOnFirstReady(screen, things, [](const eng::Node*) { return true; });
}

class Nudge : public eng::Node {
public:
    using NextStep = std::function<std::optional<NudgeStep>()>;

    // Seconds without anything happening before a nudge shows; once the
    // child has followed one, the next comes sooner, as the screens' own
    // hints show each next step at once.
    static constexpr float kIdleSeconds = 6.0f;
    static constexpr float kFollowedSeconds = 1.0f;
    // Forgets that the child follows the nudges (a new game).
    static void forgetTheChild() { childFollows = false; }

    // Lays a nudge over `screen`, asking `next` for the step to show.
    static Nudge* addTo(GameLayer* screen, NextStep next);

    ~Nudge() override;
    void update(float dt) override;
    bool isShowing() const { return showing; }

private:
    bool screenIsQuiet();
    void fingerDown(float dt);
    void holdWithNothingShown(float dt);
    void show(const NudgeStep& step);
    void hide();

    GameLayer* screen = nullptr;
    NextStep next;
    HintAnimation* hint = nullptr;
    float idle = 0;
    bool showing = false;
    const eng::Node* shownThing = nullptr;
    bool shownArrow = false;
    std::optional<eng::Vec2> shownArrowAt;
    eng::Vec2 shownTap;
    // A finger went down on a drag's nudge: only the arrow is left.
    bool carrying = false;
    bool touching = false;
    // The child's last touch followed a nudge (on whichever screen): the
    // child knows them, and the next, here or on the next screen, comes
    // sooner. How many nudges show, and the frame of the last decision.
    static bool childFollows;
    static int shownCount;
    static uint64_t decidedAt;
    eng::Vec2 lastScale, lastPosition;
};
