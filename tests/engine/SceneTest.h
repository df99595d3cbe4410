#pragma once
// A running scene on a 1300 x 768 frame, where view pixels are world units
// with the y axis flipped, stepped in frames of 1/60 s. The director is torn
// down after each test, as at the end of a process.
#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"

class SceneTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60;

    void SetUp() override {
        eng::Director* d = eng::Director::getInstance();
        d->setFrameSize(1300, 768);
        d->setDesignResolutionSize(1300, 768, eng::ResolutionPolicy::FIXED_HEIGHT);
        scene = eng::Scene::create();
        d->runWithScene(scene);
    }
    void TearDown() override { eng::Director::getInstance()->end(); }

    static void frames(int n = 1, float dt = kFrame) {
        for (int i = 0; i < n; ++i) eng::Director::getInstance()->mainLoop(dt);
    }

    eng::Scene* scene = nullptr;
};
