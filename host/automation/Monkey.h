#pragma once
// The monkey: a seeded random tester playing the running game the way a
// small child does. It taps, drags and rubs, mostly on and near what the
// screen shows (and on the hints), sometimes anywhere, sometimes from the
// edge of the view; presses the back key; waits; has the host pause and
// resume the game and report a watched rewarded video; and now and then
// jumps to a level through the router. The same seed plays the same run.
//
// A fault ends the run with "crashed at event N of M using seed S": an
// exception out of the game, a crash, a sanitizer report, a leak, a frame
// running over 5 s, or a long stretch of play in which no scene or popup
// changes and no touch is taken. The monkey writes the line itself where it
// can; for a death it cannot see, a watching parent process writes it
// (watchOverChild). docs/monkey.md says how to use it.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Types.h"
#include "engine/input/EventDispatcher.h"
#include "engine/services/Random.h"

class RecordingHost;

class Monkey {
public:
    struct Plan {
        long long events = 0;
        uint32_t seed = 1;
        // Set: jumps go back to this level; otherwise to any level.
        std::optional<int> level;
        // Each event printed on `out` as it is played.
        bool trace = false;
        // A child who only does what the hints show, and waits for them
        // otherwise; the run ends once the level's Next has been tapped.
        // When nothing shows, the follower taps the last thing it was shown
        // every 3 s.
        bool followHintsOnly = false;
        // Following the hints: the finger lifts as soon as the arrow goes
        // and rubs only where a rubbing hand shows.
        bool liftWhenArrowGoes = false;
    };

    // The game must be running (its first scene shown); `host` gets the
    // calls the game makes into the host and is drained as the run goes.
    Monkey(Plan plan, RecordingHost* host, std::ostream& out, std::ostream& err);
    ~Monkey();
    Monkey(const Monkey&) = delete;
    Monkey& operator=(const Monkey&) = delete;

    // Starts the game with `start`, watched as the frames are: a start that
    // runs over `limitSeconds` of real time ends the process with the hang's line.
    void watchStart(const std::function<void()>& start, int limitSeconds = kStartLimitSeconds);
    // Plays every event; 0 when the game took all of them, otherwise the
    // fault is reported and the status is not 0.
    int play();
    // Writes the fault line for the event being played (at the end: the last).
    void reportFault() const;
    // The run's failure has been said otherwise: the watching parent writes
    // no fault line for it.
    static void failureSaid();
    // Splits the process in two before the game starts: the child returns
    // nothing and goes on to play; the parent waits for it and returns its
    // exit status, having written the fault line for a child that died
    // without writing it (a sanitizer report, a signal, a leak at exit).
    static std::optional<int> watchOverChild(long long total, uint32_t seed);

    // Called after each event, before the monkey forgets that event's log
    // lines and sounds (tests look at them here).
    std::function<void(long long event)> afterEvent;
    // How a jump reaches a level: the game's router, as a tap on the level
    // map does (tests of the monkey itself stay on their own scene).
    std::function<void(int level)> route;

    // Every scene seen, in the order first seen, each with the popups seen
    // over it: "Mommy_Eating (Sandwitch_Popup, Burger)".
    std::string scenesVisited() const;
    std::vector<std::string> sceneNames() const;
    std::vector<std::string> popupNames() const;
    long long frames() const { return framesPlayed; }
    // Following the hints only: the game time at which Next was tapped.
    std::optional<float> nextTappedAfter() const { return nextTapped; }
    // The longest frame of the run (or touch, key, route), in real seconds.
    double longestFrameSeconds() const { return longestFrame; }

    // A stretch of play this long (game seconds) without a scene or popup
    // change and without a touch taken, while touches were offered, is a hang.
    static constexpr float kStuckSeconds = 120.0f;
    // A frame running this long (real seconds) is a hang.
    static constexpr double kFrameLimitSeconds = 5.0;
    // The start builds the first screen and loads what it shows, once; the
    // generous limit still catches a load that never ends.
    static constexpr int kStartLimitSeconds = 30;

private:
    using Phase = eng::EventDispatcher::TouchPhase;
    enum class Kind { Tap, Drag, Rub, FollowHint, BackKey, Wait, Pause, Reward, Jump };

    void playEvent();
    void tap();
    void drag();
    void rub();
    // What a child does who has understood the hints: takes what the hand
    // shows to where the arrow points, and rubs there.
    void followHint();
    // Only what the hints show: Next once it shows, a stroke the hand draws,
    // the hand and the arrow; otherwise a wait for the next hint.
    void followHintsOnly();
    // Moves the finger a little: how far from it lies the centre of the
    // picture that moved with it (what it carries), if one did.
    std::optional<eng::Vec2> carriedOffset(eng::Vec2& finger);
    bool arrowShown() const;
    bool rubHandShown() const;
    // Rubs to and fro at `at`, the finger down, while a hand rubs.
    void rubWhileTheHandRubs(eng::Vec2 at);
    bool tapNextIfShown();
    // The hand's path, watched while it moves along a stroke (empty when it
    // stays put).
    std::vector<eng::Vec2> watchTheHandDraw();
    void backKey();
    void waitAWhile();
    void pauseAndResume();
    void reward();
    void jump();

    // One frame of game time (the watchdog times it).
    void frame();
    void frames(int count);
    void touch(Phase phase, eng::Vec2 world, int finger = 0);
    // The finger comes off: lifted, or now and then cancelled.
    void release(eng::Vec2 world);
    // A second finger tapping while the first is down.
    void otherFinger();

    // Where the child aims: mostly on and near what is shown, now and then
    // on the hint, sometimes anywhere.
    eng::Vec2 aimedPoint();
    eng::Vec2 anywhere();
    eng::Vec2 onTheEdge();
    eng::Vec2 clampToView(eng::Vec2 p) const;
    void collectTargets();

    void noteScene();
    // Faults found between events (a hang): the report, then the exit.
    [[noreturn]] void fault(const std::string& why);
    void checkStuck();
    void drain();
    void traceEvent(const std::string& text);

    float uniform() { return random.uniform(); }
    float between(float lo, float hi) { return lo + (hi - lo) * random.uniform(); }
    int whole(int lo, int hi) { return random.intInclusive(lo, hi); }
    bool chance(float p) { return random.uniform() < p; }

    Plan plan;
    RecordingHost* host;
    std::ostream& out;
    std::ostream& err;
    eng::Random random;

    struct Target {
        eng::Rect box;
    };
    std::vector<Target> targets;
    std::vector<eng::Vec2> hands, arrows, rubHands;
    // Following the hints: the last hand seen, and the frames since a tap
    // on it with nothing shown.
    std::optional<eng::Vec2> lastShown;
    int framesSinceTry = 0;
    static constexpr int kTryAgainFrames = 180;

    long long event = 0;
    long long framesPlayed = 0;
    std::optional<float> nextTapped;
    double longestFrame = 0;

    struct SceneSeen {
        std::string name;
        std::vector<std::string> popups;
    };
    std::vector<SceneSeen> seen;
    std::string lastScene;
    std::string lastPopups;

    // Since the last sign of life: game frames played and touches offered.
    long long stuckFrames = 0;
    int touchesOffered = 0;

    // With a level to play: its scene, and the events since it was left.
    std::string levelScene;
    int eventsAway = 0;
};
