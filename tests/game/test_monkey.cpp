// The monkey itself: the same seed plays the same run, and each kind of
// fault ends the run with the line that names the event and the seed.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/EventListener.h"
#include "engine/services/Log.h"
#include "host/automation/Monkey.h"
#include "host/automation/SceneQueries.h"
#include "tests/support/TestFolder.h"
#include "tests/support/WholeGame.h"

namespace {

// Plain strings, so a run can be compared with another after its game is gone.
struct Played {
    std::string trace;
    std::string visited;
    std::string tree;  // the scene as the run left it
};

// Builds a fresh game and monkey for each call and gives both the same seed. With no level named
// and tracing on, 600 events go into the trace.
Played playGame(const TestFolder& folder, uint32_t seed) {
    WholeGame game(CRADLE_ASSET_DIR, folder.path().string(), std::nullopt, seed);
    std::ostringstream out, err;
    Monkey monkey({600, seed, std::nullopt, true}, &game.host, out, err);
    EXPECT_EQ(monkey.play(), 0) << err.str();
    // The return value is built before the locals are destroyed, so the tree is read while the
    // game still exists.
    return {out.str(), monkey.scenesVisited(),
            scene_queries::dumpTree(eng::Director::getInstance()->getRunningScene()).dump()};
}

TEST(MonkeyTest, TheSameSeedPlaysTheSameRun) {
    TestFolder folder("cradle-monkey");
    // The three initialisers run left to right, each to its end, so no two games are alive at
    // once.
    Played first = playGame(folder, 3), again = playGame(folder, 3), other = playGame(folder, 4);
    EXPECT_EQ(first.trace, again.trace);
    EXPECT_EQ(first.visited, again.visited);
    EXPECT_EQ(first.tree, again.tree);
    // Seed 4 must differ, or a trace that ignored the seed, or stayed empty, would pass the checks
    // above.
    EXPECT_NE(first.trace, other.trace);
    EXPECT_NE(first.visited.find("MainScreen"), std::string::npos) << first.visited;
}

// A screen of one full-screen layer whose touch does `onTouch`; jumps stay
// on it.
class FaultTest : public ::testing::Test {
protected:
    // The director and the log outlive a test, so the scene is ended and the collected log lines
    // are drained here.
    void TearDown() override {
        eng::Director::getInstance()->end();
        eng::Log::takeLines();
    }
    static void showScreen(std::function<bool()> onTouch) {
        eng::Log::setEcho(false);
        eng::Scene* scene = eng::Scene::create();
        eng::Layer* layer = eng::Layer::create();
        scene->addChild(layer);
        // A null function leaves the layer without a listener, so nothing on the screen can claim
        // a touch.
        if (onTouch) {
            auto* listener = eng::EventListenerTouchOneByOne::create();
            listener->onTouchBegan = [onTouch](eng::Touch*, eng::Event*) { return onTouch(); };
            eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
        }
        eng::Director::getInstance()->runWithScene(scene);
        eng::Director::getInstance()->mainLoop(1.0f / 60);
    }
    // Plays `events` on the screen; the status.
    static int play(long long events, std::ostream& err) {
        std::ostringstream out;
        // There is no whole game here, hence the null host. Seed 7 is the number the expected
        // reports name.
        Monkey monkey({events, 7, std::nullopt, false}, nullptr, out, err);
        monkey.route = [](int) {};
        return monkey.play();
    }
};

TEST_F(FaultTest, AnExceptionOutOfTheGameEndsTheRunWithTheLine) {
    // The return type is spelled out because a body that only throws would be deduced as void and
    // not fit the function type.
    showScreen([]() -> bool { throw std::runtime_error("the tap broke"); });
    std::ostringstream err;
    // The exception's text goes to the stream passed in, the crash line to the process's own
    // stderr, so the two are collected separately.
    testing::internal::CaptureStderr();
    int status = play(50, err);
    std::string line = testing::internal::GetCapturedStderr();
    EXPECT_NE(status, 0);
    EXPECT_NE(err.str().find("the tap broke"), std::string::npos) << err.str();
    // The anchors demand that stderr holds this one line and nothing else.
    EXPECT_TRUE(testing::internal::RE::PartialMatch(line, "^crashed at event [0-9]+ of 50 using seed 7\n$")) << line;
}

// Takes a raw wait status: death by a signal or a nonzero exit counts as failed. A run that
// survives to the closing exit with 0 does not, and so fails the test.
bool failed(int status) { return !WIFEXITED(status) || WEXITSTATUS(status) != 0; }

TEST_F(FaultTest, CrashesAndHangsEndTheProcessWithTheLine) {
    // This style starts the test binary afresh for each death test instead of only forking, which
    // matters once threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* label;
        std::function<bool()> onTouch;  // null: the screen takes no touch at all
        // A regular expression searched for in the dying process's stderr; where it has two lines,
        // the reason must come before the crash line.
        const char* report;
    } cases[] = {
        {"a bad memory access",
         []() -> bool {
             // Volatile keeps the compiler from dropping the write.
             volatile int* nowhere = nullptr;
             *nowhere = 1;
             return true;
         },
         "crashed at event [0-9]+ of 5000 using seed 7"},
        {"a frame over 5 s",
         []() -> bool {
             // Two seconds past the 5 s limit, yet finite, so the sleep ends by itself.
             std::this_thread::sleep_for(std::chrono::seconds(7));
             return true;
         },
         "a frame has run for over 5 s.*\ncrashed at event [0-9]+ of 5000 using seed 7"},
        {"no touch taken for a long stretch", nullptr,
         "no touch was taken for 120 s.*\ncrashed at event [0-9]+ of 5000 using seed 7"},
    };
    // Inside each death test the watching side gets a status and exits with it at once, while the
    // playing side gets none and goes on to the screen. Errors go to cerr because only stderr is
    // matched.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // As the game binary does: a parent watches the child that plays.
        EXPECT_EXIT(
            {
                if (std::optional<int> status = Monkey::watchOverChild(5000, 7)) std::_Exit(*status);
                showScreen(c.onTouch);
                play(5000, std::cerr);
                std::_Exit(0);
            },
            failed, c.report);
    }
}

// Start-up is watched too: the first screen's load that never ends.
TEST_F(FaultTest, AStartThatDoesNotEndIsAHang) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The start sleeps 4 s against a limit of 1 s. No event has been played by then, so the line
    // names event 0.
    EXPECT_EXIT(
        {
            if (std::optional<int> status = Monkey::watchOverChild(10, 7)) std::_Exit(*status);
            std::ostringstream out;
            Monkey monkey({10, 7, std::nullopt, false}, nullptr, out, std::cerr);
            monkey.watchStart([] { std::this_thread::sleep_for(std::chrono::seconds(4)); }, 1);
            std::_Exit(0);
        },
        failed, "the start has run for over 1 s: the game hangs\ncrashed at event 0 of 10 using seed 7");
}

}  // namespace
