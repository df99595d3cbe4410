// A child who only follows the hints (taps where the hand taps, carries what
// it takes to the arrow, draws what the hand draws, and otherwise waits for
// the next hint) finishes every level from its start to Next on every
// screen shape, and the levels without hints of their own in under five
// minutes of play; no hint it sees points off the screen.
#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "engine/core/Director.h"
#include "host/automation/Monkey.h"
#include "host/automation/SceneQueries.h"
#include "tests/support/TestFolder.h"
#include "tests/support/WholeGame.h"

namespace {

struct Shape {
    const char* name;
    float width, height;
};

const Shape kShapes[] = {{"1024x768", 1024, 768}, {"2340x1080", 2340, 1080}, {"1300x768", 1300, 768},
                         {"1920x1080", 1920, 1080}};

struct LevelRun {
    int level;
    Shape shape;
};

void PrintTo(const LevelRun& run, std::ostream* os) { *os << "level " << run.level << " on " << run.shape.name; }

class HintFollowerTest : public ::testing::TestWithParam<LevelRun> {};

TEST_P(HintFollowerTest, FollowsTheHintsToNext) {
    const LevelRun& run = GetParam();
    TestFolder folder("cradle-hint-follower");
    WholeGame game(CRADLE_ASSET_DIR, folder.path().string(), run.level, 1, {run.shape.width, run.shape.height});
    std::ostringstream out, err;
    Monkey::Plan plan;
    // Far more than any level needs; the run stops at Next.
    plan.events = 4000;
    plan.seed = 1;
    plan.level = run.level;
    plan.trace = true;
    plan.followHintsOnly = true;
    Monkey follower(plan, &game.host, out, err);
    // No hint ever points at nothing: every hand and arrow lies on screen.
    std::string offScreen;
    follower.afterEvent = [&offScreen](long long event) {
        eng::Size view = eng::Director::getInstance()->getVisibleSize();
        for (const auto& mark : scene_queries::shownHints(eng::Director::getInstance()->getRunningScene()))
            if (mark.point.x < 0 || mark.point.y < 0 || mark.point.x > view.width || mark.point.y > view.height)
                offScreen += "event " + std::to_string(event) + (mark.isHand ? ": hand at " : ": arrow at ") +
                             std::to_string(mark.point.x) + " " + std::to_string(mark.point.y) + "\n";
    };
    ASSERT_EQ(follower.play(), 0) << err.str();
    EXPECT_EQ(offScreen, "");
    std::string trace = out.str();
    std::string tail = trace.substr(trace.size() > 4000 ? trace.size() - 4000 : 0);
    ASSERT_TRUE(follower.nextTappedAfter().has_value())
        << "stuck on " << scene_queries::sceneLayerName(eng::Director::getInstance()->getRunningScene())
        << " after " << follower.frames() / 60 << " s; the last events:\n"
        << tail;
    // The levels that used to show no hint at all, now nudged all the way.
    if (run.level == 2 || run.level == 8) {
        EXPECT_LT(*follower.nextTappedAfter(), 300.0f);
    }
    std::cout << "level " << run.level << " on " << run.shape.name << ": Next after " << *follower.nextTappedAfter()
              << " s of play\n";
}

std::vector<LevelRun> everyLevelOnEveryShape() {
    std::vector<LevelRun> runs;
    for (int level = 1; level <= 9; ++level)
        for (const Shape& shape : kShapes) runs.push_back({level, shape});
    return runs;
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, HintFollowerTest, ::testing::ValuesIn(everyLevelOnEveryShape()),
                         [](const ::testing::TestParamInfo<LevelRun>& run) {
                             return "Level" + std::to_string(run.param.level) + "_" +
                                    std::string(run.param.shape.name);
                         });

}  // namespace
