// The skeleton runtime: loading our JSON + atlas, posing bones from
// animations, the track queue, and rejecting bad files without crashing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "engine/services/Log.h"
#include "engine/services/skeleton/SkeletonData.h"
#include "engine/services/skeleton/SkeletonState.h"
#include "tests/support/LargeSkeleton.h"
#include "tests/support/TestFolder.h"

namespace {

namespace fs = std::filesystem;
using eng::SkeletonData;
using eng::SkeletonState;
using eng::Vec2;

// root -> body (100, 50) -> hand (20, 0 from body). Two pages, the first one
// present beside the atlas, the second left to the search path.
const char* kAtlas = R"(# fixture atlas
page fixture.png
region torso 0 0 20 10

page second page.png
region palm 2 3 8 4
)";

// In the setup pose the hand sits at (120, 50), the sum of the body and hand offsets, and the
// expected positions below start from there. Attachment sizes differ from atlas sizes on purpose:
// torso is drawn 40 by 20 although its region is 20 by 10. "Wave" states its duration, "Turn" and
// "Move" end at their last key, and "Still" has no keys, so its length is zero. Changing a number
// here shifts expectations in several tests.
const char* kSkeleton = R"({
  "bones": [
    {"name": "root"},
    {"name": "body", "parent": "root", "x": 100, "y": 50},
    {"name": "hand", "parent": "body", "x": 20, "y": 0}
  ],
  "slots": [
    {"name": "bodySlot", "bone": "body", "attachment": "torso"},
    {"name": "handSlot", "bone": "hand", "attachment": "palm", "color": "FF800080"},
    {"name": "emptySlot", "bone": "root", "attachment": null}
  ],
  "attachments": {
    "torso": {"width": 40, "height": 20},
    "palm": {"x": 5, "rotation": 90, "width": 8, "height": 4}
  },
  "animations": {
    "Turn": {"bones": {"body": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}]}}},
    "Move": {"bones": {"body": {"translate": [{"time": 0, "x": 0, "y": 0}, {"time": 2, "x": 40, "y": -10}]}}},
    "Grow": {"bones": {"body": {"scale": [{"time": 0, "x": 1, "y": 1}, {"time": 1, "x": 3, "y": 1}]}}},
    "Wave": {"duration": 1, "bones": {"body": {"translate": [
      {"time": 0, "x": 0, "y": 0}, {"time": 0.5, "x": 0, "y": 10}, {"time": 1, "x": 0, "y": 0}]}}},
    "Late": {"bones": {"body": {"translate": [{"time": 0.5, "x": 10, "y": 0}, {"time": 1, "x": 20, "y": 0}]}}},
    "Still": {}
  }
})";

// Each test gets its own instance, so its files and the log lines it counts belong to it alone.
class SkeletonTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The echo switch is static state shared by the whole test program, which is why TearDown
        // turns it back on.
        eng::Log::setEcho(false);
        // Taking the lines empties the log, so a test that counts lines does not count those left
        // by an earlier one.
        eng::Log::takeLines();
    }
    void TearDown() override { eng::Log::setEcho(true); }

    std::string write(const std::string& file, const std::string& text) { return files.write(file, text); }

    // Writes the three files, then loads them at the given scale. A function that returns a value
    // can't use ASSERT_TRUE, so a failed load is only recorded here and a null pointer comes back;
    // callers must assert on the result before using it.
    std::shared_ptr<SkeletonData> loadFixture(float scale = 1) {
        // The page has to exist before the load, because the atlas names it and the draw list test
        // expects its full path. Its contents don't matter to these tests.
        write("fixture.png", "not really a png");
        std::string error;
        std::string json = write("fixture.json", kSkeleton), atlas = write("fixture.atlas", kAtlas);
        auto data = SkeletonData::load(json, atlas, scale, &error);
        EXPECT_TRUE(data) << error;
        return data;
    }

    TestFolder files{"cradle-skeleton"};
    // Must stay declared after files: members are initialised in declaration order, and this one
    // reads from files.
    const fs::path& folder = files.path();
};

// Gives a bone's world position, or NaN when the state returns no transform. NaN is near nothing,
// so expectNear then fails with a message instead of the test reading through a null pointer.
Vec2 worldOf(const SkeletonState& state, const char* bone) {
    const eng::AffineTransform* world = state.boneWorldTransform(bone);
    return world ? Vec2(world->tx, world->ty) : Vec2(NAN, NAN);
}

// The tolerance of a thousandth of a unit absorbs float rounding in the sines and cosines. The
// label names the failing case, since the failure itself is reported from inside this helper.
void expectNear(Vec2 actual, Vec2 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
}

TEST_F(SkeletonTest, PosesBonesAtKeysBetweenKeysAndPastTheEnds) {
    struct Case {
        const char* animation;
        bool loop;
        float time;
        Vec2 hand;
    };
    // The hand is 20 from the body, so after 45 degrees it is about 14.142 away on both axes, at
    // roughly (114.142, 35.858).
    const float c45 = 20 * std::cos(std::numbers::pi_v<float> / 4);
    // Keys add to or multiply the setup pose. "Move" at 1 of 2 seconds shifts the body by (20,
    // -5), taking the hand from (120, 50) to (140, 45). "Grow" at 0.5 has x scale 2, so the hand's
    // offset of 20 becomes 40. Looped "Wave" at 1.25 and 2.75 wraps to 0.25 and 0.75, both 5 up.
    // "Late" at 0.25 is before its first key and holds that key's 10; at 0.75 it is halfway
    // between 10 and 20.
    const Case cases[] = {
        {"Turn", false, 0, {120, 50}},
        // Positive angles turn clockwise: with y up, the hand swings down.
        {"Turn", false, 0.5f, {100 + c45, 50 - c45}},
        {"Turn", false, 1, {100, 30}},
        {"Turn", false, 3, {100, 30}},
        {"Move", false, 1, {140, 45}},
        {"Move", false, 2, {160, 40}},
        {"Grow", false, 0.5f, {140, 50}},
        {"Grow", false, 1, {160, 50}},
        {"Wave", true, 1.25f, {120, 55}},
        {"Wave", true, 2.75f, {120, 55}},
        {"Late", false, 0.25f, {130, 50}},
        {"Late", false, 0.75f, {135, 50}},
    };
    auto data = loadFixture();
    ASSERT_TRUE(data);
    for (const Case& c : cases) {
        // A fresh state for each case keeps pose and track time from carrying over, so the single
        // update below lands exactly on the listed time.
        SkeletonState state(data);
        ASSERT_TRUE(state.setAnimation(1, c.animation, c.loop));
        state.update(c.time);
        expectNear(worldOf(state, "hand"), c.hand, std::string(c.animation) + " at " + std::to_string(c.time));
    }
}

// Tens of thousands of bones, slots, regions and animated bones load whole,
// in every shape of tree, each name found and the animations in file order
// (the benchmark measures how fast: bench_skeleton_load.cpp).
TEST_F(SkeletonTest, ALargeSkeletonLoadsWhole) {
    using large_skeleton::Shape;
    // An assertion that fails inside the loop ends the whole test, so later tree shapes are then
    // not tried; the trace tells which shape was running.
    for (Shape::Tree tree : {Shape::Tree::Chain, Shape::Tree::Star, Shape::Tree::Spread}) {
        Shape shape{20000, tree, 5000, 20000, 12, 2000, 2};
        SCOPED_TRACE(static_cast<int>(tree));
        std::string error;
        // The order in which the two writes run is unspecified, but both finish before load is
        // entered, so both files are in place.
        auto data = SkeletonData::load(write("large.json", large_skeleton::json(shape)),
                                       write("large.atlas", large_skeleton::atlas(shape)), 1, &error);
        ASSERT_TRUE(data) << error;
        // Fatal on purpose: the indexed reads that follow would run off the vector if the count
        // were short.
        ASSERT_EQ(data->bones.size(), 20000u);
        // Samples one bone in 997 instead of checking all 20000, which spreads the checks over the
        // whole list.
        for (int i = 1; i < shape.bones; i += 997) EXPECT_EQ(data->bones[size_t(i)].parent, large_skeleton::parentOf(shape, i));
        ASSERT_EQ(data->slots.size(), 20000u);
        EXPECT_EQ(data->slots[19999].bone, 19999);
        // Slots take regions in turn, so the last slot wraps around to region 4999.
        EXPECT_EQ(data->slots[19999].region, 19999 % 5000);
        ASSERT_EQ(data->animations.size(), 12u);
        EXPECT_EQ(data->animations[2].name, "a2");  // not a10, as sorted names would have it
        EXPECT_EQ(data->animations[11].bones.size(), 2000u);
        SkeletonState state(data);
        EXPECT_TRUE(state.setAnimation(0, "a11", true));
    }
}

TEST_F(SkeletonTest, DrawListFollowsSlotOrderBonesAndAttachments) {
    auto data = loadFixture();
    ASSERT_TRUE(data);
    SkeletonState state(data);
    EXPECT_EQ(state.animationNames(), (std::vector<std::string>{"Turn", "Move", "Grow", "Wave", "Late", "Still"}));

    const auto& quads = state.drawList();
    ASSERT_EQ(quads.size(), 2u);  // the empty slot draws nothing
    // Only this page was written beside the atlas, so it alone resolves to a full path. The other
    // page keeps the name from the atlas, which also shows that a page name may contain spaces.
    EXPECT_EQ(quads[0].texture, (folder / "fixture.png").string());
    EXPECT_EQ(quads[1].texture, "second page.png");
    EXPECT_EQ(quads[0].source, eng::Rect(0, 0, 20, 10));
    EXPECT_EQ(quads[1].source, eng::Rect(2, 3, 8, 4));
    EXPECT_EQ(quads[0].color, (eng::Color4B{255, 255, 255, 255}));
    // The slot colour FF800080 reads as red, green, blue, alpha: 255, 128, 0, 128. A slot with no
    // colour gives opaque white, as the line above checks.
    EXPECT_EQ(quads[1].color, (eng::Color4B{255, 128, 0, 128}));

    // Corners run bottom-left, bottom-right, top-right, top-left.
    const Vec2 torso[4] = {{80, 40}, {120, 40}, {120, 60}, {80, 60}};
    // The palm's centre is 5 right of the hand, at (125, 50). Its own 90 degree rotation is
    // clockwise too, taking an offset (x, y) to (y, -x): bottom-left (-4, -2) becomes (-2, 4),
    // hence (123, 54). Corner order follows the image, not the screen, so "bottom-left" is now at
    // the upper left.
    const Vec2 palm[4] = {{123, 54}, {123, 46}, {127, 46}, {127, 54}};
    for (int i = 0; i < 4; ++i) {
        expectNear(quads[0].corners[i], torso[i], "torso corner " + std::to_string(i));
        expectNear(quads[1].corners[i], palm[i], "palm corner " + std::to_string(i));
    }

    // With the body turned a quarter clockwise, the palm turns with it.
    state.setAnimation(1, "Turn", false);
    state.update(1);
    // The quarter turn puts the hand at (100, 30). The corner's offset from the hand, (3, 4) in
    // setup, becomes (4, -3), giving (104, 27).
    expectNear(state.drawList()[1].corners[0], {104, 27}, "turned palm bottom-left");
}

TEST_F(SkeletonTest, ScaleMultipliesDistancesOnly) {
    auto data = loadFixture(2);
    ASSERT_TRUE(data);
    SkeletonState state(data);
    expectNear(worldOf(state, "hand"), {240, 100}, "setup");
    expectNear(state.drawList()[0].corners[0], {160, 80}, "torso bottom-left");
    state.setAnimation(1, "Move", false);
    state.update(2);
    // In file units the body moves to (140, 40) and the hand to (160, 40); doubling gives (320,
    // 80). If translate keys were left unscaled the hand would end at (280, 90).
    expectNear(worldOf(state, "hand"), {320, 80}, "translate keys scale");
    state.setAnimation(1, "Grow", false);
    state.update(1);
    // The hand's offset is 20 doubled to 40, then tripled by the key to 120, so x is 200 + 120.
    // The y of 100 also shows that the shift from "Move" is gone once "Grow" replaces it.
    expectNear(worldOf(state, "hand"), {320, 100}, "scale keys stay factors");
}

TEST_F(SkeletonTest, TrackQueue) {
    enum class Op { Set, Add, Tick, Expect };
    // One scripted action. The fields in use depend on op, and the small lambdas below fill the
    // rest with neutral values, so a case reads as a sequence of calls.
    struct Step {
        Op op;
        const char* name = "";
        bool loop = false;
        float value = 0;  // dt for Tick, delay for Add
        Vec2 hand{};
    };
    auto set = [](const char* name, bool loop) { return Step{Op::Set, name, loop}; };
    auto add = [](const char* name, bool loop, float delay = 0) { return Step{Op::Add, name, loop, delay}; };
    auto tick = [](float dt) { return Step{Op::Tick, "", false, dt}; };
    auto expect = [](const char* name, Vec2 hand) { return Step{Op::Expect, name, false, 0, hand}; };
    // "Turn" covers 90 degrees in one second, so a tenth of a second is 9 degrees. Many cases stop
    // 0.1 seconds into the next entry, which shows that leftover time was passed on and not
    // dropped.
    const float nineDegrees = std::numbers::pi_v<float> / 20;
    const Vec2 turnAt01 = {100 + 20 * std::cos(nineDegrees), 50 - 20 * std::sin(nineDegrees)};
    // A tenth of a second is a twentieth of "Move": (40, -10) / 20 = (2, -0.5), added to (120,
    // 50).
    const Vec2 moveAt01 = {122, 49.5f};

    struct Case {
        const char* label;
        std::vector<Step> steps;
    };
    // Totals show when each change happens. After a loop: "Wave" has run 2.3 when "Turn" is added,
    // so its pass ends at 3; at 2.9 it still plays, 2 up, and at 3.1 "Turn" is 0.1 in. With a
    // delay: "Turn" ends at 1, "Move" starts at 1.5, and at 1.6 it is 0.1 in. One long step of
    // 2.25 spends 1 on "Turn", 1 on "Grow" and 0.25 on "Wave". An entry added after the last one
    // ended starts from zero and does not catch up the idle time.
    const std::vector<Case> cases = {
        {"set forgets the queue", {set("Turn", false), add("Move", false), set("Grow", false), tick(3),
                                   expect("Grow", {160, 50})}},
        {"after a once entry, at its end with the time left over",
         {set("Turn", false), add("Move", false), tick(0.5f), expect("Turn", {114.1421f, 35.8579f}), tick(0.6f),
          expect("Move", moveAt01)}},
        {"after a once entry that already ended, at once from its start",
         {set("Turn", false), tick(3), add("Move", false), tick(0.1f), expect("Move", moveAt01)}},
        {"after a loop, at the end of the pass under way",
         {set("Wave", true), tick(2.3f), add("Turn", false), tick(0.6f), expect("Wave", {120, 52}), tick(0.2f),
          expect("Turn", turnAt01)}},
        {"delay counts from the end, last pose held meanwhile",
         {set("Turn", false), add("Move", false, 0.5f), tick(1.4f), expect("Turn", {100, 30}), tick(0.2f),
          expect("Move", moveAt01)}},
        {"one long step passes several entries",
         {set("Turn", false), add("Grow", false), add("Wave", true), tick(2.25f), expect("Wave", {120, 55})}},
        {"a queued loop plays one full pass before the next",
         {set("Turn", false), add("Wave", true), add("Move", false), tick(1.9f), expect("Wave", {120, 52}),
          tick(0.2f), expect("Move", moveAt01)}},
        {"a zero-length loop does not hold the queue",
         {set("Still", true), add("Turn", false), tick(0.5f), expect("Turn", {114.1421f, 35.8579f})}},
        {"add on an idle track starts now", {add("Move", false), tick(1), expect("Move", {140, 45})}},
        {"add on an idle track with a delay",
         {add("Move", false, 0.5f), tick(0.5f), expect("Move", {120, 50}), tick(1), expect("Move", {140, 45})}},
    };

    auto data = loadFixture();
    ASSERT_TRUE(data);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Track and queue live in the state, so each script begins with an idle track, which the
        // cases that open with add depend on.
        SkeletonState state(data);
        for (const Step& step : c.steps) {
            switch (step.op) {
                case Op::Set: ASSERT_TRUE(state.setAnimation(1, step.name, step.loop)); break;
                case Op::Add: ASSERT_TRUE(state.addAnimation(1, step.name, step.loop, step.value)); break;
                case Op::Tick: state.update(step.value); break;
                case Op::Expect:
                    // Checks the name as well as the pose, because a held pose or a key at zero
                    // can look the same under two different entries.
                    EXPECT_EQ(state.currentAnimationName(1), step.name);
                    expectNear(worldOf(state, "hand"), step.hand, step.name);
                    break;
            }
        }
    }
}

// What a track plays and what waits behind it, as the automation shows it.
TEST_F(SkeletonTest, QueueAndLoopFlagAsTheyPlay) {
    auto data = loadFixture();
    ASSERT_TRUE(data);
    SkeletonState state(data);
    using Names = std::vector<std::string>;
    // A track that was never used answers with an empty list and false, so callers need not set it
    // up first.
    EXPECT_EQ(state.queuedAnimationNames(1), Names{});
    EXPECT_FALSE(state.isCurrentLooping(1));

    state.setAnimation(1, "Turn", false);
    state.addAnimation(1, "Wave", true, 0);
    state.addAnimation(1, "Move", false, 0);
    EXPECT_EQ(state.currentAnimationName(1), "Turn");
    EXPECT_FALSE(state.isCurrentLooping(1));
    EXPECT_EQ(state.queuedAnimationNames(1), (Names{"Wave", "Move"}));
    EXPECT_EQ(state.queuedAnimationNames(2), Names{}) << "other tracks keep their own queue";

    // "Turn" lasts one second, so 1.1 crosses into "Wave". The entry leaves the queue as it
    // becomes current, and "Move" stays behind it.
    state.update(1.1f);
    EXPECT_EQ(state.currentAnimationName(1), "Wave");
    EXPECT_TRUE(state.isCurrentLooping(1));
    EXPECT_EQ(state.queuedAnimationNames(1), Names{"Move"});

    state.setAnimation(1, "Grow", true);
    EXPECT_EQ(state.queuedAnimationNames(1), Names{}) << "set forgets the queue";
    EXPECT_TRUE(state.isCurrentLooping(1));
    // The query methods accept track numbers with nothing behind them, negative ones included, and
    // give the empty answer. Setting an animation on a negative track is refused instead, as a
    // later test checks.
    EXPECT_EQ(state.queuedAnimationNames(-1), Names{});
    EXPECT_FALSE(state.isCurrentLooping(8));
}

TEST_F(SkeletonTest, CompletionOfOnceAndLoopingEntries) {
    auto data = loadFixture();
    ASSERT_TRUE(data);
    SkeletonState state(data);
    EXPECT_TRUE(state.isComplete(1));  // nothing playing
    state.setAnimation(1, "Turn", false);
    state.update(0.9f);
    EXPECT_FALSE(state.isComplete(1));
    // Brings the total to the one second that "Turn" lasts: reaching the end is enough, with no
    // need to pass it.
    state.update(0.1f);
    EXPECT_TRUE(state.isComplete(1));
    state.setAnimation(1, "Wave", true);
    state.update(0.5f);
    EXPECT_FALSE(state.isComplete(1));
    // At 1.1 seconds the loop has finished its first pass. For a looping entry, complete means
    // that at least one full pass has played, not that it stopped; the name check below shows it
    // is still current.
    state.update(0.6f);
    EXPECT_TRUE(state.isComplete(1));
    EXPECT_EQ(state.currentAnimationName(1), "Wave");
}

TEST_F(SkeletonTest, UnknownAnimationLogsOnceAndKeepsTrack) {
    auto data = loadFixture();
    ASSERT_TRUE(data);
    SkeletonState state(data);
    state.setAnimation(1, "Turn", false);
    state.addAnimation(1, "Move", false, 0);
    // Empties the log so that the counts below cover only the refused calls.
    eng::Log::takeLines();

    // The name has to be checked before anything is replaced, because a successful set drops the
    // current entry and its queue, and both must survive a refusal.
    EXPECT_FALSE(state.setAnimation(1, "Nope", true));
    auto lines = eng::Log::takeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Nope"), std::string::npos) << lines[0];
    EXPECT_FALSE(state.addAnimation(1, "Nope", false, 0));
    EXPECT_EQ(eng::Log::takeLines().size(), 1u);
    // A negative track is refused even though the animation exists, with one log line of its own.
    EXPECT_FALSE(state.setAnimation(-1, "Turn", true));
    EXPECT_EQ(eng::Log::takeLines().size(), 1u);

    EXPECT_EQ(state.currentAnimationName(1), "Turn");
    // No time has passed on this track yet, so 1.1 seconds runs through all of "Turn" and into the
    // "Move" queued before the refused calls.
    state.update(1.1f);
    EXPECT_EQ(state.currentAnimationName(1), "Move");  // the queue survived
}

TEST_F(SkeletonTest, RejectsMalformedFiles) {
    const char* goodAtlas = "page p.png\nregion r 0 0 4 4\n";
    // There is no "attachments" section here, and the baseline case still loads: a slot can name
    // an atlas region directly.
    const char* goodJson = R"({"bones":[{"name":"root"}],"slots":[{"name":"s","bone":"root","attachment":"r"}]})";
    // Wraps the timelines of one bone in an otherwise valid skeleton. The four closing braces
    // match the root object, "animations", "A" and its "bones"; with a different number the cases
    // would report malformed JSON and not the timeline error they are after.
    auto animated = [](const char* boneTimelines) {
        return std::string(R"({"bones":[{"name":"root"}],"slots":[],"animations":{"A":{"bones":{"root":)") +
               boneTimelines + "}}}}";
    };
    struct Case {
        const char* label;
        std::string json;  // "-" leaves the file out
        std::string atlas;
        // Part of the expected message, or null when the files must load.
        const char* error;
    };
    // Most cases pair one bad file with a good one, and the baseline proves that the good pair
    // loads, so the error comes from the bad half. For regions the far edge counts: 8000 + 193 =
    // 8193 is one past the limit of 8192, while 0 + 8192 just fits. The case with 2147483647
    // guards the sum itself, which would not fit in a 32-bit int and must still be reported as too
    // far.
    const std::vector<Case> cases = {
        {"well-formed baseline loads", goodJson, goodAtlas, nullptr},
        {"broken JSON", R"({"bones": [)", goodAtlas, "malformed JSON"},
        {"not an object", "[1, 2]", goodAtlas, "must be an object"},
        {"no bones", R"({"slots":[]})", goodAtlas, "missing 'bones'"},
        {"bone without name", R"({"bones":[{"x":1}],"slots":[]})", goodAtlas, "missing 'name'"},
        {"bone x is a string", R"({"bones":[{"name":"a","x":"1"}],"slots":[]})", goodAtlas, "'x' must be a number"},
        {"unknown parent", R"({"bones":[{"name":"a","parent":"ghost"}],"slots":[]})", goodAtlas,
         "parent 'ghost' is unknown or comes later"},
        {"parent comes later", R"({"bones":[{"name":"a","parent":"b"},{"name":"b"}],"slots":[]})", goodAtlas,
         "parent 'b' is unknown or comes later"},
        {"bone twice", R"({"bones":[{"name":"a"},{"name":"a"}],"slots":[]})", goodAtlas, "listed twice"},
        {"slot on unknown bone", R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"ghost"}]})", goodAtlas,
         "unknown bone 'ghost'"},
        {"slot region not in atlas",
         R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"a","attachment":"ghost"}]})", goodAtlas,
         "region 'ghost' is not in the atlas"},
        {"attachment region not in atlas", R"({"bones":[{"name":"a"}],"slots":[],"attachments":{"ghost":{}}})",
         goodAtlas, "attachment 'ghost': region is not in the atlas"},
        {"bad colour", R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"a","color":"FF00"}]})", goodAtlas,
         "RRGGBBAA"},
        {"animation on unknown bone",
         R"({"bones":[{"name":"a"}],"slots":[],"animations":{"A":{"bones":{"ghost":{}}}}})", goodAtlas,
         "unknown bone"},
        {"key without time", animated(R"({"rotate":[{"angle":1}]})"), goodAtlas, "missing 'time'"},
        {"translate key without y", animated(R"({"translate":[{"time":0,"x":1}]})"), goodAtlas, "missing 'y'"},
        {"keys out of order", animated(R"({"rotate":[{"time":1,"angle":0},{"time":0.5,"angle":1}]})"), goodAtlas,
         "time order"},
        {"unknown timeline", animated(R"({"rotation":[]})"), goodAtlas, "unknown timeline 'rotation'"},
        {"negative duration", R"({"bones":[{"name":"a"}],"slots":[],"animations":{"A":{"duration":-1}}})",
         goodAtlas, "'duration' must not be negative"},
        {"region before any page", goodJson, "region r 0 0 4 4\n", "line 1: region 'r' comes before any page"},
        {"region missing a field", goodJson, "page p.png\nregion r 0 0 4\n", "line 2: region needs NAME X Y W H"},
        {"region with an extra field", goodJson, "page p.png\nregion r 0 0 4 4 4\n", "region needs NAME X Y W H"},
        {"non-numeric region value", goodJson, "page p.png\nregion r 0 zero 4 4\n", "'zero' is not a whole number"},
        {"fractional region value", goodJson, "page p.png\nregion r 0 0 4.5 4\n", "not a whole number"},
        {"empty region", goodJson, "page p.png\nregion r 0 0 0 4\n", "W, H > 0"},
        {"page without a file", goodJson, "page\n", "page needs a file name"},
        {"page above the asset folders", goodJson, "page ../../secret.png\nregion r 0 0 4 4\n",
         "page '../../secret.png' lies outside the asset folders"},
        {"page at an absolute path", goodJson, "page /etc/secret.png\nregion r 0 0 4 4\n",
         "lies outside the asset folders"},
        {"region at the largest whole number", goodJson,
         "page p.png\nregion r 2147483647 2147483647 2147483647 2147483647\n",
         "line 2: region 'r' reaches beyond 8192 pixels"},
        {"region past the largest page", goodJson, "page p.png\nregion r 8000 0 193 4\n", "reaches beyond"},
        {"region filling the largest page", goodJson, "page p.png\nregion r 0 0 8192 8192\n", nullptr},
        {"lines of other blanks are empty lines", goodJson, "page p.png\n\v\n \f\t\nregion r 0 0 4 4\n", nullptr},
        {"unknown atlas line", goodJson, "page p.png\nframe r 0 0 4 4\n", "unknown line 'frame'"},
        {"missing skeleton file", "-", goodAtlas, "cannot read"},
        {"missing atlas file", goodJson, "-", "cannot read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string jsonPath = (folder / "case.json").string();
        std::string atlasPath = (folder / "case.atlas").string();
        // The cases share two file names, so a file left from the case before would be loaded
        // where "-" means it should be absent. Removing a file that isn't there is no error.
        fs::remove(jsonPath);
        fs::remove(atlasPath);
        if (c.json != "-") write("case.json", c.json);
        if (c.atlas != "-") write("case.atlas", c.atlas);
        std::string error;
        auto data = SkeletonData::load(jsonPath, atlasPath, 1, &error);
        // Cases that must load stop here, since there is no message to search for. The others need
        // both a null result and the right text, so a file rejected for another reason still fails
        // the test.
        if (!c.error) {
            EXPECT_TRUE(data) << error;
            continue;
        }
        EXPECT_FALSE(data);
        // Searches for a part of the message, which leaves the wording around it free to change.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST_F(SkeletonTest, LoadWithoutErrorOutputLogsOneLine) {
    std::string json = (folder / "absent.json").string(), atlas = (folder / "absent.atlas").string();
    // With no string to receive the error, the failure goes to the log instead. Both files are
    // absent, yet only one line may appear, and it has to mention the atlas path.
    EXPECT_FALSE(SkeletonData::load(json, atlas, 1, nullptr));
    auto lines = eng::Log::takeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("absent.atlas"), std::string::npos) << lines[0];
}

}  // namespace
