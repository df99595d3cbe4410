#pragma once
// A game screen running on a 1300 x 768 frame (design units are pixels)
// with the placeholder asset pack, whose picture sizes are the hit areas;
// stepped in frames of 1/60 s and touched with the one finger. The globals
// start from their program-start values; the director is torn down after
// each test, as at the end of a process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/input/EventDispatcher.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Log.h"
#include "game/shell/Globals.h"

class GameSceneTest : public ::testing::Test {
protected:
    using Phase = eng::EventDispatcher::TouchPhase;

    void SetUp() override {
        eng::Log::setEcho(false);
        eng::FileUtils::instance().setSearchPaths({CRADLE_ASSET_DIR});
        eng::Director* director = eng::Director::getInstance();
        director->setFrameSize(1300, 768);
        director->setDesignResolutionSize(1300, 768, eng::ResolutionPolicy::FIXED_HEIGHT);
        resetGlobals();
    }
    void TearDown() override {
        eng::Director::getInstance()->end();
        eng::Log::takeLines();
        eng::Log::setEcho(true);
    }

    // Runs `scene` for one frame, then forgets the sounds and log lines of
    // its start.
    static void start(eng::Scene* scene) {
        eng::Director::getInstance()->runWithScene(scene);
        frames(1);
        audio().takeRecord();
        eng::Log::takeLines();
    }
    static eng::Scene* running() { return eng::Director::getInstance()->getRunningScene(); }

    static void frames(int count) {
        for (int i = 0; i < count; ++i) eng::Director::getInstance()->mainLoop(1.0f / 60);
    }
    static void wait(float seconds) { frames(static_cast<int>(seconds * 60 + 0.5f)); }

    // One touch event at a design-area point, then one frame.
    static void touch(Phase phase, eng::Vec2 world) {
        eng::Director* director = eng::Director::getInstance();
        director->getEventDispatcher()->dispatchTouch(phase, 0, director->convertToUI(world));
        frames(1);
    }
    static void tap(eng::Vec2 world) {
        touch(Phase::Began, world);
        touch(Phase::Ended, world);
    }
    // Down at `from`, `steps` moves on the straight line to `to`, up there.
    static void drag(eng::Vec2 from, eng::Vec2 to, int steps = 10) {
        touch(Phase::Began, from);
        for (int i = 1; i <= steps; ++i) touch(Phase::Moved, from + (to - from) * (static_cast<float>(i) / steps));
        touch(Phase::Ended, to);
    }
    // `count` move events over `point`, the finger already down.
    static void rub(eng::Vec2 point, int count) {
        for (int i = 0; i < count; ++i) touch(Phase::Moved, point + eng::Vec2{i % 2 == 0 ? -8.0f : 8.0f, 0});
    }

    // The first sprite showing `image`, depth first from `node` (the running
    // scene by default), or null.
    static eng::Sprite* findSprite(const std::string& image, eng::Node* node = nullptr) {
        if (!node) node = running();
        if (auto* sprite = dynamic_cast<eng::Sprite*>(node); sprite && sprite->getResourceName() == image)
            return sprite;
        for (eng::Node* child : node->getChildren())
            if (eng::Sprite* found = findSprite(image, child)) return found;
        return nullptr;
    }

    static eng::AudioEngine& audio() { return eng::AudioEngine::instance(); }
    // The effect files played since the last look.
    static std::vector<std::string> effects() {
        std::vector<std::string> files;
        for (const eng::SoundEvent& e : audio().takeRecord())
            if (e.kind == eng::SoundEvent::Effect) files.push_back(e.file);
        return files;
    }
};
