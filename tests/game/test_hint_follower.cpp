// A child who only follows the hints (taps where the hand taps, carries what
// it takes to the arrow, draws what the hand draws, rubs where a hand rubs,
// and when nothing shows taps the last thing it was shown every 3 s)
// finishes every level from its start to Next on every screen shape, and
// the levels without hints of their own in under five minutes of play; no
// hand or arrow it sees is cut by an edge of the screen. A child who lifts
// as soon as the arrow goes, and rubs only where a hand rubs, finishes the
// levels whose steps go on after their arrow.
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
    bool liftsWhenArrowGoes = false;
};

void PrintTo(const LevelRun& run, std::ostream* os) {
    *os << "level " << run.level << " on " << run.shape.name << (run.liftsWhenArrowGoes ? ", lifting early" : "");
}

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
    plan.liftWhenArrowGoes = run.liftsWhenArrowGoes;
    Monkey follower(plan, &game.host, out, err);
    // Every hand and arrow lies whole on the screen, none cut by an edge.
    std::string offScreen;
    follower.afterEvent = [&offScreen](long long event) {
        eng::Size view = eng::Director::getInstance()->getVisibleSize();
        for (const auto& mark : scene_queries::shownHints(eng::Director::getInstance()->getRunningScene())) {
            const eng::Rect& box = mark.box;
            if (box.getMinX() < -0.5f || box.getMinY() < -0.5f || box.getMaxX() > view.width + 0.5f ||
                box.getMaxY() > view.height + 0.5f)
                offScreen += "event " + std::to_string(event) + (mark.isHand ? ": hand at " : ": arrow at ") +
                             std::to_string(mark.point.x) + " " + std::to_string(mark.point.y) + " spans " +
                             std::to_string(box.getMinX()) + " " + std::to_string(box.getMinY()) + " to " +
                             std::to_string(box.getMaxX()) + " " + std::to_string(box.getMaxY()) + "\n";
        }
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
    std::cout << "level " << run.level << " on " << run.shape.name << (run.liftsWhenArrowGoes ? " lifting early" : "")
              << ": Next after " << *follower.nextTappedAfter() << " s of play\n";
}

std::vector<LevelRun> everyLevelOnEveryShape() {
    std::vector<LevelRun> runs;
    for (int level = 1; level <= 9; ++level)
        for (const Shape& shape : kShapes) runs.push_back({level, shape});
    // The levels whose steps want rubbing after the arrow has gone.
    for (int level : {1, 3, 6, 7, 9})
        for (const Shape& shape : {kShapes[0], kShapes[3]}) runs.push_back({level, shape, true});
    return runs;
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, HintFollowerTest, ::testing::ValuesIn(everyLevelOnEveryShape()),
                         [](const ::testing::TestParamInfo<LevelRun>& run) {
                             return "Level" + std::to_string(run.param.level) + "_" +
                                    std::string(run.param.shape.name) +
                                    (run.param.liftsWhenArrowGoes ? "_LiftingEarly" : "");
                         });

}  // namespace
