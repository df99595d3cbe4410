#pragma once
// The whole game started in the test's process as the headless runner
// starts it (the shared random generator seeded, a 1300 x 768 frame or another, the
// launch, then the level router for `level`), on the asset folder given, with its store and writable folder in
// a test folder; torn down again, globals and caches back to their start.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/services/FileUtils.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/Log.h"
#include "engine/services/Random.h"
#include "engine/widgets/SkeletonAnimation.h"
#include "game/shell/AppDelegate.h"
#include "game/shell/Globals.h"
#include "host/shared/RecordingHost.h"

class WholeGame {
public:
    WholeGame(const std::string& assets, const std::string& folder, std::optional<int> level, uint32_t seed,
              eng::Size frame = {1300, 768}) {
        eng::Log::setEcho(false);
        eng::Log::takeLines();
        eng::AudioEngine::instance().takeRecord();
        resetGlobals();
        eng::FileUtils::instance().setSearchPaths({assets});
        // Skeletons read from another pack by earlier tests.
        eng::SkeletonAnimation::purgeDataCache();
        eng::FileUtils::instance().setWritablePath(folder + "/writable");
        eng::KeyValueStore::instance().open(folder + "/store.json");
        eng::KeyValueStore::instance().clear();
        eng::Director::getInstance()->setFrameSize(frame.width, frame.height);
        HostBridge::install(&host);
        app.start(seed, level);
        eng::Director::getInstance()->mainLoop(1.0f / 60);
    }
    ~WholeGame() {
        eng::Director::getInstance()->end();
        HostBridge::install(nullptr);
        eng::Log::takeLines();
        eng::AudioEngine::instance().takeRecord();
        eng::Log::setEcho(true);
        eng::FileUtils::instance().setSearchPaths({CRADLE_ASSET_DIR});
        eng::SkeletonAnimation::purgeDataCache();
        resetGlobals();
    }
    WholeGame(const WholeGame&) = delete;
    WholeGame& operator=(const WholeGame&) = delete;

    RecordingHost host;

private:
    AppDelegate app;
};
