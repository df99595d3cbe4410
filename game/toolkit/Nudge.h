#pragma once
// A nudge: when a child has got no further for 6 s and no hint of the
// screen is showing, the tap hand (and, for a drag, the arrow) shows one
// next useful thing to do. Getting further is progress: the screen's next
// step changes, or a touch changes what the screen shows (a counter or an
// opacity moves, a thing is taken, something comes or goes); a tap that
// changes nothing is none. The hand goes while a finger is down and comes
// back when it lifts; for a drag the arrow stays while the finger carries
// the thing to it. A child who follows one is shown the next after a
// second, on this screen or the next.
//
// When an arrow has gone under the finger but the step still names the same
// thing (it wants rubbing or holding), a hand rubbing over that place says
// the work goes on: once the finger has rested there 1.5 s, or when it lifts
// with the step unfinished. It stays until the step moves on.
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
#include <utility>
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

// Whether a child can take `thing` now: open to touch (`kOpenToTouch` of
// game/toolkit/NodeMarks.h), on screen, and still (neither it nor what
// carries it is coming or going).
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
    // A finger resting this long where the work goes on is shown to rub.
    static constexpr float kRestSeconds = 1.5f;
    // Forgets that the child follows the nudges (a new game).
    static void forgetTheChild() { childFollows = false; }

    // A screen that shows no hints of its own and waits for the child: no
    // longer than this with nothing shown.
    static constexpr float kNoHintsSeconds = 2.5f;
    // Lays a nudge over `screen`, asking `next` for the step to show, after
    // `waitSeconds` without progress (a screen without hints of its own
    // passes kNoHintsSeconds).
    static Nudge* addTo(GameLayer* screen, NextStep next, float waitSeconds = kIdleSeconds);

    ~Nudge() override;
    void update(float dt) override;
    bool isShowing() const { return showing; }
    bool isCueShowing() const;

private:
    // What a touch may change on the screen: which nodes there are, in
    // order, and the tag, opacity and visibility of those at rest.
    struct Snapshot {
        std::vector<std::pair<const eng::Node*, uint64_t>> nodes;
    };
    Snapshot snapshot() const;
    static bool differs(const Snapshot& before, const Snapshot& now);
    void progress();

    bool screenIsQuiet();
    bool anArrowShows(eng::Vec2& at) const;
    void fingerDown(float dt);
    void holdWithNothingShown(float dt);
    void watchForRubbing(float dt);
    void afterLift(float dt);
    void show(const NudgeStep& step);
    void hide();
    void showCue(eng::Vec2 at);
    void hideCue();

    GameLayer* screen = nullptr;
    NextStep next;
    HintAnimation* hint = nullptr;
    // The keep-going cue, in a hint layer of its own.
    HintAnimation* cue = nullptr;
    // Seconds since the last progress.
    float idle = 0;
    float waitSeconds = kIdleSeconds;
    bool quiet = false;
    // The thing of the screen's step, as last seen with no finger down.
    const eng::Node* stepThing = nullptr;
    Snapshot touchBase;
    // The step's thing when this touch began.
    const eng::Node* touchThing = nullptr;
    // This touch: the arrow seen under it, where it rested, whether it went
    // while the finger stayed down, and how long the finger has been still.
    bool arrowSeen = false, arrowWent = false;
    eng::Vec2 arrowAt, fingerAt;
    float stillFor = 0;
    // After a lift with an arrow gone: the place to rub and how long the
    // screen may take to say whether the step goes on.
    std::optional<eng::Vec2> liftedAt;
    float liftedFor = 0;
    const eng::Node* cueThing = nullptr;
    bool showing = false;
    const eng::Node* shownThing = nullptr;
    bool shownArrow = false;
    bool shownStroke = false;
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
