// Timed actions: values at frame boundaries, exact end values, the frame on
// which sequences call back, repeats, removal from inside a callback and
// frame animation.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/services/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/core/Texture2D.h"
#include "engine/services/FileUtils.h"

using namespace eng;

namespace {

// Durations in these tests turn into frame counts through this step: 0.25 s is 15 frames, 0.5 s is
// 30 and 1 s is 60. A new duration should be a whole number of frames, or the checks on the exact
// end frame lose their meaning.
constexpr float kDt = 1.0f / 60;

// Stands in for a progress bar.
class Gauge : public Node, public PercentageTarget {
public:
    static Gauge* create() { return makeAutoreleased<Gauge>(); }
    // These two overrides give a progress action something to read and write. A plain Node lacks
    // them, and a test below covers that case.
    float getPercentage() const override { return percent; }
    void setPercentage(float p) override { percent = p; }
    float percent = 0;
};

// Reports its own destruction, to show when a removed node is freed.
class Tracked : public Node {
public:
    // The caller keeps ownership of the bool. The destructor writes through the pointer without a
    // check, so the bool has to outlive the node.
    static Tracked* create(bool* destroyed) {
        auto* n = makeAutoreleased<Tracked>();
        n->destroyed = destroyed;
        return n;
    }
    ~Tracked() override { *destroyed = true; }
    bool* destroyed = nullptr;
};

// Base for the tests here. Callbacks made by mark() append to events, stamped with the counter
// that frames() advances, so a test can compare what ran and when with a plain list of pairs.
class ActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override { Director::getInstance()->end(); }

    void frames(int n, float dt = kDt) {
        for (int i = 0; i < n; ++i) {
            // Counted before the loop runs, so a callback in the first step sees frame 1, not 0.
            ++frame;
            Director::getInstance()->mainLoop(dt);
        }
    }
    // Hands the node back as its own type, so creating it, adding it to the scene and keeping a
    // typed pointer fit in one expression.
    template <class T = Node>
    T* add(T* node) {
        scene->addChild(node);
        return node;
    }
    Node* addNode() { return add(Node::create()); }

    // A callback that notes its label and the frame it ran on.
    CallFunc* mark(char label) {
        // The frame is read when the callback runs, not when mark() is called. A table can
        // therefore build its actions first and reset the counter afterwards.
        return CallFunc::create([this, label] { events.emplace_back(label, frame); });
    }

    Scene* scene = nullptr;
    int frame = 0;
    std::vector<std::pair<char, int>> events;
};

// --- Property actions -------------------------------------------------------

TEST_F(ActionTest, PropertyActionsAtFrameBoundariesEndExactlyOnTarget) {
    // One expected value at one frame; frame 0 is the state right after runAction, before any
    // step.
    struct Probe {
        int frame;
        float expected;
        float tolerance;  // 0: exactly
    };
    // The rows hold functions rather than finished actions, so a row's action is made only when
    // its turn comes and belongs to that row's own node.
    struct Case {
        const char* name;
        std::function<void(Gauge*)> prepare;
        std::function<Action*()> make;
        std::function<float(const Gauge*)> read;
        // The frame on which the action stops counting as running. The loop checks that it still
        // runs one frame earlier.
        int endFrame;
        // Must not be empty, and the probe with the highest frame goes last: the loop takes its
        // length from back(), so a later frame placed earlier in the list could be passed over
        // without a failure.
        std::vector<Probe> probes;
    };
    auto x = [](const Gauge* g) { return g->getPositionX(); };
    auto y = [](const Gauge* g) { return g->getPositionY(); };
    auto scaleX = [](const Gauge* g) { return g->getScaleX(); };
    auto scaleY = [](const Gauge* g) { return g->getScaleY(); };
    auto rotation = [](const Gauge* g) { return g->getRotation(); };
    // Opacity and colour are read as floats so that one table serves them too. Half-way values
    // such as 127.5 get a tolerance of 1, which accepts rounding in either direction.
    auto opacity = [](const Gauge* g) { return static_cast<float>(g->getOpacity()); };
    auto green = [](const Gauge* g) { return static_cast<float>(g->getColor().g); };
    auto percent = [](const Gauge* g) { return g->getPercentage(); };
    auto at = [](float px, float py) { return [px, py](Gauge* g) { g->setPosition(px, py); }; };
    auto none = [](Gauge*) {};

    // Turns take the short way but end on the angle asked for: 350 to 10 is +20, so it passes 360
    // half-way and ends on 10, not 370; 0 to 270 is -90, so it passes -45 and ends on 270. A jump
    // peaks in the middle of a hop: 56.7 + 50 = 106.7 at frame 30, and with two hops at frames 15
    // and 45. Starts like 0.1 and 0.7 are there because start plus difference may miss the target
    // by a rounding error, while the end must match it exactly.
    const Case cases[] = {
        {"MoveTo", at(0, 0), [] { return MoveTo::create(1, {100, 50}); }, x, 60, {{0, 0, 0}, {30, 50, 1e-3f}, {60, 100, 0}}},
        {"MoveTo from awkward start", at(0.1f, 0.7f), [] { return MoveTo::create(1, {0.3f, 0.9f}); }, y, 60, {{60, 0.9f, 0}}},
        {"MoveBy", at(5, 5), [] { return MoveBy::create(0.5f, {10, -20}); }, y, 30, {{15, -5, 1e-3f}, {30, -15, 0}}},
        {"ScaleTo", none, [] { return ScaleTo::create(1, 2); }, scaleX, 60, {{30, 1.5f, 1e-4f}, {60, 2, 0}}},
        {"ScaleTo per axis", none, [] { return ScaleTo::create(0.5f, 0.3f, 0.7f); }, scaleY, 30, {{30, 0.7f, 0}}},
        {"ScaleBy", [](Gauge* g) { g->setScale(0.5f); }, [] { return ScaleBy::create(1, 3); }, scaleX, 60,
         {{30, 1.0f, 1e-4f}, {60, 1.5f, 0}}},
        {"RotateTo the short way forward", [](Gauge* g) { g->setRotation(350); }, [] { return RotateTo::create(1, 10); },
         rotation, 60, {{30, 360, 1e-2f}, {60, 10, 0}}},
        {"RotateTo the short way back", none, [] { return RotateTo::create(1, 270); }, rotation, 60,
         {{30, -45, 1e-2f}, {60, 270, 0}}},
        {"RotateBy", [](Gauge* g) { g->setRotation(10); }, [] { return RotateBy::create(1, 720); }, rotation, 60,
         {{30, 370, 1e-2f}, {60, 730, 0}}},
        {"FadeOut", none, [] { return FadeOut::create(1); }, opacity, 60, {{30, 127.5f, 1}, {60, 0, 0}}},
        {"FadeIn", [](Gauge* g) { g->setOpacity(0); }, [] { return FadeIn::create(0.5f); }, opacity, 30,
         {{15, 127.5f, 1}, {30, 255, 0}}},
        {"FadeTo", [](Gauge* g) { g->setOpacity(200); }, [] { return FadeTo::create(1, 100); }, opacity, 60,
         {{30, 150, 1}, {60, 100, 0}}},
        {"TintTo", none, [] { return TintTo::create(1, 0, 100, 200); }, green, 60, {{30, 177.5f, 1}, {60, 100, 0}}},
        {"jump in place: height", at(123.4f, 56.7f), [] { return JumpBy::create(1, {0, 0}, 50, 1); }, y, 60,
         {{30, 106.7f, 1e-2f}, {60, 56.7f, 0}}},
        {"jump in place: x", at(123.4f, 56.7f), [] { return JumpBy::create(1, {0, 0}, 50, 1); }, x, 60,
         {{30, 123.4f, 0}, {60, 123.4f, 0}}},
        {"JumpTo two hops: height", at(0, 0), [] { return JumpTo::create(1, {100, 0}, 20, 2); }, y, 60,
         {{15, 20, 1e-2f}, {30, 0, 1e-2f}, {45, 20, 1e-2f}, {60, 0, 0}}},
        {"JumpTo two hops: x", at(0, 0), [] { return JumpTo::create(1, {100, 0}, 20, 2); }, x, 60,
         {{15, 25, 1e-2f}, {60, 100, 0}}},
        {"DelayTime", at(3, 3), [] { return DelayTime::create(0.5f); }, x, 30, {{30, 3, 0}}},
        {"ProgressTo", none, [] { return ProgressTo::create(6, 100); }, percent, 360, {{180, 50, 1e-2f}, {360, 100, 0}}},
        {"ProgressFromTo", [](Gauge* g) { g->setPercentage(30); }, [] { return ProgressFromTo::create(1, 100, 0); },
         percent, 60, {{0, 30, 0}, {30, 50, 1e-2f}, {60, 0, 0}}},
        {"zero duration", at(0, 0), [] { return MoveTo::create(0, {7, 7}); }, x, 1, {{0, 0, 0}, {1, 7, 0}}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gauge* g = add(Gauge::create());
        // Runs before the action is made and started, so the action begins from the prepared
        // values.
        c.prepare(g);
        g->runAction(c.make());
        // Goes on to whichever comes later, the end frame or the last probe.
        const int last = std::max(c.endFrame, c.probes.back().frame);
        for (int f = 0; f <= last; ++f) {
            if (f > 0) frames(1);
            // Together with the next check this pins the end to a single frame: one action at
            // endFrame - 1, none at endFrame. For the zero duration row the first check falls on
            // frame 0, before any step.
            if (f == c.endFrame - 1) {
                EXPECT_EQ(g->getNumberOfRunningActions(), 1u) << "frame " << f;
            }
            if (f == c.endFrame) {
                EXPECT_EQ(g->getNumberOfRunningActions(), 0u) << "frame " << f;
            }
            for (const Probe& p : c.probes) {
                if (p.frame != f) continue;
                // Zero asks for bitwise-equal values in effect, so the expected numbers in the
                // table are floats like 0.9f, not doubles.
                if (p.tolerance == 0) {
                    EXPECT_EQ(c.read(g), p.expected) << "frame " << f;
                } else {
                    EXPECT_NEAR(c.read(g), p.expected, p.tolerance) << "frame " << f;
                }
            }
        }
        g->removeFromParent();
    }
}

TEST_F(ActionTest, ProgressOnANodeWithoutAPercentageOnlyTakesItsTime) {
    Node* n = addNode();
    n->runAction(ProgressTo::create(0.5f, 100));
    // 0.5 s is 30 frames, so after 29 the action must still be there and the next frame must end
    // it, just as if it had a value to change.
    frames(29);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    frames(1);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, InstantActionsActAtTheFirstStepNotAtRun) {
    struct Case {
        const char* name;
        std::function<void(Sprite*)> prepare;
        std::function<Action*()> make;
        // Has to be false after prepare and true after one step. That is why Show starts from a
        // hidden sprite, and why the tag set by CallFuncN must differ from the one a new sprite
        // has.
        std::function<bool(const Sprite*)> acted;
    } cases[] = {
        {"Hide", [](Sprite*) {}, [] { return Hide::create(); }, [](const Sprite* s) { return !s->isVisible(); }},
        {"Show", [](Sprite* s) { s->setVisible(false); }, [] { return Show::create(); },
         [](const Sprite* s) { return s->isVisible(); }},
        {"ToggleVisibility", [](Sprite*) {}, [] { return ToggleVisibility::create(); },
         [](const Sprite* s) { return !s->isVisible(); }},
        {"Place", [](Sprite*) {}, [] { return Place::create({40, -3}); },
         [](const Sprite* s) { return s->getPosition() == Vec2(40, -3); }},
        {"FlipX keeps the scale positive", [](Sprite*) {}, [] { return FlipX::create(true); },
         [](const Sprite* s) { return s->isFlippedX() && s->getScaleX() > 0; }},
        {"FlipY", [](Sprite*) {}, [] { return FlipY::create(true); }, [](const Sprite* s) { return s->isFlippedY(); }},
        {"CallFuncN gets its node",
         [](Sprite*) {},
         [] { return CallFuncN::create([](Node* n) { n->setTag(77); }); },
         [](const Sprite* s) { return s->getTag() == 77; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite* s = add(Sprite::create());
        c.prepare(s);
        s->runAction(c.make());
        // Starting an instant action changes nothing yet, although it already counts as running.
        // The effect and the end both come with the next step.
        EXPECT_FALSE(c.acted(s));
        EXPECT_EQ(s->getNumberOfRunningActions(), 1u);
        frames(1);
        EXPECT_TRUE(c.acted(s));
        EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
        s->removeFromParent();
    }
}

TEST_F(ActionTest, LaterStartedActionWinsOnASharedProperty) {
    Node* n = addNode();
    n->runAction(ScaleTo::create(1, 2));      // 1 -> 2 over 60 frames
    n->runAction(ScaleTo::create(0.5f, 0.5f));  // started later: wins while it runs
    frames(15);
    // Both actions started from scale 1. At frame 15 the first alone would give 1.25; the second,
    // half-way from 1 to 0.5, gives 0.75.
    EXPECT_NEAR(n->getScale(), 0.75f, 1e-4);
    frames(15);
    EXPECT_EQ(n->getScale(), 0.5f);
    frames(15);  // only the first is left; it goes on from its own start value
    // Frame 45 of the first action: 1 + 45/60 = 1.75. Had it picked up from the 0.5 left by the
    // other action, the value would be lower.
    EXPECT_NEAR(n->getScale(), 1.75f, 1e-4);
    frames(15);
    EXPECT_EQ(n->getScale(), 2.0f);
}

// --- Sequences, spawns and repeats ---------------------------------------------

TEST_F(ActionTest, CompositeCallbacksFireOnExactFrames) {
    using Events = std::vector<std::pair<char, int>>;
    struct Case {
        const char* name;
        std::function<Action*()> make;
        // Label and frame in the order the calls happen. Order matters within a frame as well, as
        // in the row with two calls in one step.
        Events expected;
        int endFrame;
    };
    // An instant part acts at the first step, hence frame 1. A repeat starts its next round in the
    // step that ends the last one: with a 0.5 s round, A comes at 1, then at 30 and 60, and not at
    // 90, where the third and last round ends.
    const Case cases[] = {
        {"delay then call", [&] { return Sequence::create(DelayTime::create(1), mark('A')); }, {{'A', 60}}, 60},
        {"two calls in one step", [&] { return Sequence::create(mark('A'), mark('B')); }, {{'A', 1}, {'B', 1}}, 1},
        {"trailing nullptr is skipped", [&] { return Sequence::create(mark('A'), nullptr); }, {{'A', 1}}, 1},
        {"empty sequence", [] { return Sequence::create(); }, {}, 1},
        {"calls between delays",
         [&] { return Sequence::create(DelayTime::create(0.5f), mark('A'), DelayTime::create(0.5f), mark('B')); },
         {{'A', 30}, {'B', 60}},
         60},
        {"nested sequence and spawn",
         [&] {
             // A ends the inner sequence at frame 15, and the spawn begins there. B waits another
             // 15 frames, to 30. The spawn lasts as long as its 0.5 s delay, to 45, so C comes
             // then and not straight after B.
             return Sequence::create(
                 Sequence::create(DelayTime::create(0.25f), mark('A')),
                 Spawn::create(DelayTime::create(0.5f), Sequence::create(DelayTime::create(0.25f), mark('B'))),
                 mark('C'));
         },
         {{'A', 15}, {'B', 30}, {'C', 45}},
         45},
        {"spawn lasts as long as its longest part", [&] { return Spawn::create(DelayTime::create(1), mark('A')); },
         {{'A', 1}},
         60},
        {"repeat replays callbacks each round",
         [&] { return Repeat::create(Sequence::create(mark('A'), DelayTime::create(0.5f)), 3); },
         {{'A', 1}, {'A', 30}, {'A', 60}},
         90},
        {"repeat of an instant", [&] { return Repeat::create(mark('A'), 3); }, {{'A', 1}, {'A', 1}, {'A', 1}}, 1},
        {"repeat inside a sequence",
         [&] {
             // The second round ends at frame 30, and B runs in that same step because the
             // finished repeat has no time left to use up.
             return Sequence::create(Repeat::create(Sequence::create(DelayTime::create(0.25f), mark('A')), 2),
                                     mark('B'));
         },
         {{'A', 15}, {'A', 30}, {'B', 30}},
         30},
        {"cloned sequence replays its own parts",
         [&] { return Sequence::create(DelayTime::create(0.1f), mark('A'))->clone(); },
         {{'A', 6}},
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = addNode();
        // Both are reset before the action starts, so the frames in the table count from this
        // row's own start.
        events.clear();
        frame = 0;
        n->runAction(c.make());
        // Three frames more than needed, so that a callback coming late or twice lands in events
        // and fails the comparison.
        for (int f = 1; f <= c.endFrame + 3; ++f) {
            frames(1);
            if (f == c.endFrame - 1) {
                EXPECT_EQ(n->getNumberOfRunningActions(), 1u) << "frame " << f;
            }
            if (f == c.endFrame) {
                EXPECT_EQ(n->getNumberOfRunningActions(), 0u) << "frame " << f;
            }
        }
        EXPECT_EQ(events, c.expected);
        n->removeFromParent();
    }
}

TEST_F(ActionTest, SequenceCarriesLeftoverTimeIntoTheNextPart) {
    Node* n = addNode();
    n->runAction(Sequence::create(MoveBy::create(0.5f, {30, 0}), MoveBy::create(0.5f, {0, 30})));
    // Long steps make the leftover visible: 0.3 s of a 0.5 s move is 30 x 0.6 = 18.
    frames(1, 0.3f);
    EXPECT_NEAR(n->getPositionX(), 18, 1e-4);
    frames(1, 0.3f);  // 0.2 s ends the first move, 0.1 s goes to the second
    EXPECT_EQ(n->getPositionX(), 30.0f);
    EXPECT_NEAR(n->getPositionY(), 6, 1e-4);
    frames(1, 0.3f);
    // 0.9 s have passed, 0.4 s of them in the second move: 30 x 0.8 = 24.
    EXPECT_NEAR(n->getPositionY(), 24, 1e-4);
    // This brings the total to 1.2 s, beyond the 1 s of the sequence. The surplus must not carry
    // the node past 30.
    frames(1, 0.3f);
    EXPECT_EQ(n->getPositionY(), 30.0f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, SpawnPartsThatEndEarlyStayOnTheirEndValues) {
    Node* n = addNode();
    n->runAction(Spawn::create(MoveTo::create(0.5f, {10, 0}), ScaleTo::create(1, 2)));
    // At 0.75 s the move has been over for 15 frames, while the scale is at 1 + 0.75.
    frames(45);
    EXPECT_EQ(n->getPositionX(), 10.0f);
    EXPECT_NEAR(n->getScale(), 1.75f, 1e-4);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    frames(15);
    EXPECT_EQ(n->getScale(), 2.0f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RepeatEndsExactlyOnItsEndValues) {
    Node* n = addNode();
    // A start that floats can't hold exactly, so rounding in the rounds would show.
    n->setPosition(0.1f, 0);
    n->runAction(Repeat::create(MoveBy::create(0.5f, {10, 0}), 3));
    Node* tapper = addNode();
    // One round takes 0.8 s, so two take 1.6 s, or 96 frames. The action is still running at frame
    // 90 and is done by frame 120.
    tapper->runAction(Repeat::create(
        Sequence::create(ScaleTo::create(0.3f, 0.8f), DelayTime::create(0.1f), ScaleTo::create(0.3f, 1),
                         DelayTime::create(0.3f)),
        2));
    frames(30);  // the second round has already begun with this frame's leftover
    EXPECT_NEAR(n->getPositionX(), 10.1f, 1e-4);
    // Frame 89 in all, one short of the three rounds of 30 frames.
    frames(59);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    frames(1);
    // Written as separate additions because a round starts from where the last one ended. In
    // floats, adding 10 three times need not give the same result as adding 30 once.
    EXPECT_EQ(n->getPositionX(), 0.1f + 10.0f + 10.0f + 10.0f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(tapper->getNumberOfRunningActions(), 1u);
    frames(30);
    EXPECT_EQ(tapper->getScale(), 1.0f);
    EXPECT_EQ(tapper->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RepeatWithANearMaximalCountRunsOnWithoutWrapping) {
    Node* n = addNode();
    int cycles = 0;
    // The parts add up to 1 s, so a round is 60 frames and cycles counts the finished rounds.
    auto* tap = Sequence::create(ScaleTo::create(0.3f, 0.8f), DelayTime::create(0.1f), ScaleTo::create(0.3f, 1),
                                 DelayTime::create(0.3f), CallFunc::create([&] { ++cycles; }));
    // Two below 2^32: it fits an unsigned 32-bit count, but would turn negative in a signed one.
    Repeat* repeat = Repeat::create(tap, 4294967294u);
    EXPECT_EQ(repeat->getTimes(), 4294967294u);
    // About 4.29e9 s. Floats of this size lie 256 apart, so a single round of 1 s is far too small
    // to show in the total.
    EXPECT_GT(repeat->getDuration(), 4.0e9f);
    n->runAction(Sequence::create(DelayTime::create(0.5f), Show::create(), repeat));
    // 30 frames for the delay, 600 for ten rounds and 30 more to stop in the middle of the
    // eleventh, well away from a round boundary.
    frames(30 + 10 * 60 + 30);
    EXPECT_EQ(cycles, 10);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(repeat->getRoundsDone(), 10u);
    EXPECT_FALSE(repeat->isDone());
}

TEST_F(ActionTest, InstantRoundsWithoutEndSpreadOverFramesInsteadOfFreezing) {
    Node* n = addNode();
    int calls = 0;
    n->runAction(Repeat::create(CallFunc::create([&] { ++calls; }), 4294967294u));
    frames(2);
    // A step stops after kMaxRoundsPerStep rounds and leaves the rest for the next frame. Without
    // that limit the first step would try to make over four billion calls before returning.
    EXPECT_EQ(calls, 2 * int(Repeat::kMaxRoundsPerStep));
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    // A short count still happens all at once.
    int few = 0;
    n->runAction(Repeat::create(CallFunc::create([&] { ++few; }), 3));
    frames(1);
    EXPECT_EQ(few, 3);
}

TEST_F(ActionTest, RepeatForeverAlwaysCountsAsRunning) {
    Node* n = addNode();
    int calls = 0;
    // A jump of 0.5 s is 30 frames, so a batch of 120 frames holds four whole jumps and the node
    // is back at its start height.
    n->runAction(RepeatForever::create(JumpBy::create(0.5f, {0, 0}, 50, 1)));
    // A round that takes no time runs once per frame rather than hanging.
    n->runAction(RepeatForever::create(Sequence::create(CallFunc::create([&] { ++calls; }))));
    for (int i = 0; i < 10; ++i) {
        frames(120);
        EXPECT_EQ(n->getNumberOfRunningActions(), 2u);
    }
    EXPECT_EQ(calls, 1200);
    EXPECT_NEAR(n->getPositionY(), 0, 1e-3);  // after whole rounds, back on the ground
}

TEST_F(ActionTest, FinishedDelayStopsCountingInTheStepItCompletes) {
    Node* n = addNode();
    n->runAction(DelayTime::create(0.5f));
    // Ends at frame 60. At frame 30 its second delay finishes in the same step as the single delay
    // above, yet the sequence goes on counting as one action because a part is left.
    n->runAction(Sequence::create(DelayTime::create(0.25f), DelayTime::create(0.25f), DelayTime::create(0.5f)));
    EXPECT_EQ(n->getNumberOfRunningActions(), 2u);
    frames(29);
    EXPECT_EQ(n->getNumberOfRunningActions(), 2u);
    frames(1);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    frames(29);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    frames(1);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

// --- Callbacks that stop or remove -------------------------------------------------

TEST_F(ActionTest, CallbackThatStopsTheActionsEndsTheWholeAction) {
    struct Case {
        const char* name;
        // Takes the node because the callbacks inside the action need to know whose actions to
        // stop.
        std::function<Action*(Node*)> make;
        std::vector<std::pair<char, int>> expected;
    };
    // The inner lambda copies the pointer: it runs long after this call has returned, when a
    // reference to the parameter would dangle.
    auto stopAll = [](Node* n) { return CallFunc::create([n] { n->stopAllActions(); }); };
    // Stopping takes effect inside the step that is under way. Later parts of the same sequence,
    // the outer sequence, further rounds and the other parts of a spawn must not run, though they
    // would be due in that very step.
    const Case cases[] = {
        {"sequence", [&](Node* n) { return Sequence::create(mark('A'), stopAll(n), mark('B')); }, {{'A', 1}}},
        {"nested sequence",
         [&](Node* n) { return Sequence::create(Sequence::create(stopAll(n), mark('B')), mark('C')); },
         {}},
        {"repeat", [&](Node* n) { return Repeat::create(Sequence::create(mark('A'), stopAll(n)), 5); }, {{'A', 1}}},
        {"repeat forever",
         [&](Node* n) { return RepeatForever::create(Sequence::create(mark('A'), stopAll(n), DelayTime::create(1))); },
         {{'A', 1}}},
        {"spawn", [&](Node* n) { return Spawn::create(stopAll(n), mark('B')); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = addNode();
        events.clear();
        frame = 0;
        n->runAction(c.make(n));
        frames(3);
        EXPECT_EQ(events, c.expected);
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        n->removeFromParent();
    }
}

TEST_F(ActionTest, CallbackThatRestartsTheNodeLeavesTheNewActionAlone) {
    Node* n = addNode();
    // The callback stops the sequence it is part of and starts a new action on the same node. The
    // rest of the old sequence must neither run nor take the new action with it.
    n->runAction(Sequence::create(CallFunc::create([n] {
                                      n->stopAllActions();
                                      n->runAction(MoveBy::create(0.5f, {10, 0}));
                                  }),
                                  Place::create({999, 999})));
    // The callback runs on the first frame, and the move needs 30. That leaves room whether or not
    // the move gets a step in the frame that starts it.
    frames(31);
    // Would also fail if Place had run, since its target is far from here.
    EXPECT_EQ(n->getPosition(), Vec2(10, 0));
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, NodeRemovingItselfFromItsOwnSequence) {
    struct Case {
        const char* name;
        // 0.1 s is six frames; a bare callback acts on the first.
        int removalFrame;
        std::function<FiniteTimeAction*(Node*)> removal;
    } cases[] = {
        {"RemoveSelf after a delay", 6,
         [](Node*) { return Sequence::create(DelayTime::create(0.1f), RemoveSelf::create()); }},
        {"removeFromParent in a callback", 1,
         [](Node* n) { return CallFunc::create([n] { n->removeFromParent(); }); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared in the loop, ahead of the node that writes to it, so the flag starts false for
        // a row and is still there when the node is freed.
        bool destroyed = false, laterPartRan = false;
        Tracked* n = add(Tracked::create(&destroyed));
        n->runAction(Sequence::create(c.removal(n), CallFunc::create([&] { laterPartRan = true; }),
                                      Place::create({999, 999})));
        n->runAction(MoveBy::create(1, {60, 0}));  // one unit a frame, stepped after the sequence
        // Another node's callback, later in the same frame, still finds the
        // removed node alive and idle.
        struct Seen {
            int frame = 0;
            bool alive = false;
            float x = 0;
            // A start value that can't pass for the expected 0, should the watcher never fill in
            // the struct.
            size_t actions = 99;
        } seen;
        Node* watcher = addNode();
        // The watcher is added after the node under test and looks once a frame, so its callback
        // comes after the removal but before the frame's end.
        watcher->runAction(RepeatForever::create(Sequence::create(CallFunc::create([&, watcher, n] {
            // As long as the node has a parent it has not been removed, and there is nothing to
            // record.
            if (n->getParent()) return;
            seen = {frame, !destroyed, n->getPositionX(), n->getNumberOfRunningActions()};
            // Must happen in the same call: the node is freed when this frame ends, and another
            // round would read a pointer to freed memory.
            watcher->stopAllActions();
        }))));
        frame = 0;
        frames(c.removalFrame);
        EXPECT_EQ(seen.frame, c.removalFrame);
        EXPECT_TRUE(seen.alive);
        // The removal comes before the move's step in that frame and stops it, so the move got one
        // step fewer: 5 units for removal at frame 6, and 0 at frame 1.
        EXPECT_NEAR(seen.x, static_cast<float>(c.removalFrame - 1), 1e-3);
        EXPECT_EQ(seen.actions, 0u);
        EXPECT_TRUE(destroyed) << "freed when the frame ended";
        // More frames, to show that the rest of the sequence doesn't run after the node is gone
        // either.
        frames(5);
        EXPECT_FALSE(laterPartRan);
        watcher->removeFromParent();
    }
}

// --- Frame animation -------------------------------------------------------------

class AnimateTest : public ActionTest {
protected:
    // Frames told apart by their width.
    static SpriteFrame* frameOfWidth(int w) {
        // The width is part of the name, so different widths get different textures.
        Texture2D* t = Texture2D::createPlaceholder("frame" + std::to_string(w), w, 8);
        return SpriteFrame::createWithTexture(t, Rect(0, 0, static_cast<float>(w), 8));
    }
    static float width(const Sprite* s) { return s->getContentSize().width; }
};

TEST_F(AnimateTest, ShowsEachFrameOnTimeLoopsAndKeepsTheLastFrame) {
    // Width 5 is not among the animation's frames, so the first change can be told from the
    // starting picture.
    Sprite* s = add(Sprite::createWithSpriteFrame(frameOfWidth(5)));
    // 0.1 s per frame, twice round: 0.6 s.
    Animation* anim = Animation::createWithSpriteFrames({frameOfWidth(10), frameOfWidth(20), frameOfWidth(30)}, 0.1f, 2);
    EXPECT_NEAR(anim->getDuration(), 0.6f, 1e-6);
    s->runAction(Animate::create(anim));
    EXPECT_EQ(width(s), 5) << "nothing changes before the first step";
    // Steps go in rising order, since the loop runs the difference to the one before. A picture
    // lasts six frames and changes on the boundary itself: 20 appears at frame 6 and 30 at frame
    // 12. At 18 the second loop starts again with 10, and at 36 the animation ends and keeps 30.
    struct Step {
        int frame;
        float width;
    } steps[] = {{1, 10}, {5, 10}, {6, 20}, {11, 20}, {12, 30}, {18, 10}, {24, 20}, {30, 30}, {35, 30}, {36, 30}, {50, 30}};
    int done = 0;
    for (const Step& st : steps) {
        frames(st.frame - done);
        done = st.frame;
        EXPECT_EQ(width(s), st.width) << "frame " << st.frame;
        EXPECT_EQ(s->getNumberOfRunningActions(), st.frame < 36 ? 1u : 0u) << "frame " << st.frame;
    }
}

TEST_F(AnimateTest, OneFrameAnimationSetsThePictureAndRunsForItsDelay) {
    Sprite* s = add(Sprite::createWithSpriteFrame(frameOfWidth(5)));
    Animation* anim = Animation::create();
    anim->addSpriteFrame(frameOfWidth(40));
    anim->setDelayPerUnit(0.1f);
    s->runAction(Animate::create(anim));
    frames(1);
    EXPECT_EQ(width(s), 40);
    // Five frames so far; 0.1 s is six, so the next one ends it. A single picture that never
    // changes still takes up its time.
    frames(4);
    EXPECT_EQ(s->getNumberOfRunningActions(), 1u);
    frames(1);
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(width(s), 40);
}

// Frames too short to see (a delay read from a damaged file, a typo):
// the last frame at once, and a line that says so.
TEST_F(AnimateTest, FramesTooShortToSeeShowTheLastAtOnceWithALine) {
    // Drops what was logged before, so the count below covers this test alone.
    Log::takeLines();
    // Even 3 frames x 1000 loops come to just 3 microseconds at 1e-9 s, far less than one step.
    // The second delay is smaller still by 21 orders of magnitude.
    for (float delay : {1e-9f, 1e-30f}) {
        Sprite* s = add(Sprite::createWithSpriteFrame(frameOfWidth(5)));
        Animation* anim = Animation::createWithSpriteFrames({frameOfWidth(10), frameOfWidth(20), frameOfWidth(30)},
                                                            delay, 1000);
        s->runAction(Animate::create(anim));
        // Taken before any step, so the line has to come from making or starting the action, and
        // exactly once despite the thousand loops.
        std::vector<std::string> lines = Log::takeLines();
        ASSERT_EQ(lines.size(), 1u) << delay;
        EXPECT_NE(lines[0].find("too short to see"), std::string::npos) << lines[0];
        frames(1);
        EXPECT_EQ(width(s), 30) << delay;
        EXPECT_EQ(s->getNumberOfRunningActions(), 0u) << delay;
    }
    // The counterpart: a delay of 0.1 s must not log anything.
    Animation* seen = Animation::createWithSpriteFrames({frameOfWidth(10)}, 0.1f);
    Animate::create(seen);
    EXPECT_TRUE(Log::takeLines().empty());
}

TEST_F(AnimateTest, FramesFromImageFiles) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "cradle_animate_test";
    std::filesystem::create_directories(dir);
    for (int i = 1; i <= 2; ++i) {
        // The pictures are 12 and 24 wide, so the width tells which file is showing. The names
        // built below must match the ones the animation asks for.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 12 * i, 6, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(surface, nullptr);
        std::string file = (dir / ("anim_walk_" + std::to_string(i) + ".png")).string();
        ASSERT_EQ(IMG_SavePNG(surface, file.c_str()), 0);
        SDL_FreeSurface(surface);
    }
    FileUtils& files = FileUtils::instance();
    // FileUtils is shared by the whole process, so the paths are kept here and put back at the
    // end. Otherwise later tests would go on searching a folder that has been deleted.
    const std::vector<std::string> savedPaths = files.searchPaths();
    files.addSearchPath(dir.string(), true);

    Animation* anim = Animation::create();
    anim->addSpriteFrameWithFile("anim_walk_1.png");
    anim->addSpriteFrameWithFile("anim_walk_2.png");
    anim->setDelayPerUnit(0.2f);
    anim->setLoops(8);
    Sprite* s = add(Sprite::create());
    s->runAction(Animate::create(anim));
    frames(1);
    EXPECT_EQ(s->getResourceName(), "anim_walk_1.png");
    EXPECT_EQ(width(s), 12);
    // Frame 13, one past the change: 0.2 s per picture is 12 frames.
    frames(12);
    EXPECT_EQ(s->getResourceName(), "anim_walk_2.png");
    EXPECT_EQ(width(s), 24);
    // A loop is 24 frames, so eight are 192, of which 13 have already run.
    frames(8 * 24 - 13);  // 0.2 s x 2 frames x 8 loops = 3.2 s
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(s->getResourceName(), "anim_walk_2.png");

    files.setSearchPaths(savedPaths);
    std::filesystem::remove_all(dir);
}

}  // namespace
