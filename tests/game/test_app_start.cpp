// The one start of the game. The phone's engine starts it with no seed to
// give: every start there plays a game of its own, not the one a fresh
// process's generator (seed 1) would play every time.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Director.h"
#include "engine/services/FileUtils.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/Log.h"
#include "engine/services/Random.h"
#include "game/shell/AppDelegate.h"
#include "game/shell/Globals.h"
#include "game/toolkit/HostBridge.h"
#include "host/shared/RecordingHost.h"
#include "tests/support/TestFolder.h"

namespace {

// The generator's state once the game has started through `start`, in a
// process whose generator stands where it stands at process start.
uint64_t stateAfterStart(const TestFolder& folder, const std::function<void(AppDelegate&)>& start) {
    eng::Log::setEcho(false);
    resetGlobals();
    eng::FileUtils::instance().setSearchPaths({CRADLE_ASSET_DIR});
    eng::KeyValueStore::instance().open(folder / "store.json");
    eng::Director::getInstance()->setFrameSize(1300, 768);
    eng::Random::shared().seed(1);
    RecordingHost host;
    HostBridge::install(&host);
    AppDelegate app;
    start(app);
    eng::Director::getInstance()->mainLoop(1.0f / 60);
    uint64_t state = eng::Random::shared().getState();
    eng::Director::getInstance()->end();
    HostBridge::install(nullptr);
    eng::Log::takeLines();
    eng::Log::setEcho(true);
    resetGlobals();
    return state;
}

}  // namespace

TEST(AppStartTest, AStartWithoutASeedPlaysAGameOfItsOwnAndAGivenSeedReplays) {
    TestFolder folder("app-start");
    auto phone = [](AppDelegate& app) { EXPECT_TRUE(app.applicationDidFinishLaunching()); };
    auto seeded = [](AppDelegate& app) { app.start(1); };
    uint64_t first = stateAfterStart(folder, phone);
    uint64_t second = stateAfterStart(folder, phone);
    uint64_t seedOne = stateAfterStart(folder, seeded);
    EXPECT_NE(first, second);
    EXPECT_NE(first, seedOne);
    EXPECT_EQ(stateAfterStart(folder, seeded), seedOne);
}
