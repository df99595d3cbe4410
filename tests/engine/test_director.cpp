// The director: display fit, scene switching between frames, pause.
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/core/Texture2D.h"
#include "engine/services/Log.h"
#include "engine/input/EventDispatcher.h"

using namespace eng;

namespace {

// The director is one shared object, so TearDown ends it and restores the 1300 x 768 display; a
// test's scene or resolution would otherwise leak into the next. Tests advance time by calling
// frame() with a step of their choice.
class DirectorTest : public ::testing::Test {
protected:
    Director* d = Director::getInstance();
    void TearDown() override {
        d->end();
        d->setFrameSize(1300, 768);
        d->setDesignResolutionSize(1300, 768, ResolutionPolicy::FIXED_HEIGHT);
    }
    void frame(float dt = 1.0f / 60) { d->mainLoop(dt); }
};

// The policy names the design side that is kept, and the other side follows the screen's shape.
// With width fixed at 1300, a 1024 x 768 screen gives 768 * 1300 / 1024 = 975 units of height.
// 2048 x 1536 has the same shape and gives the same result.
TEST_F(DirectorTest, DesignResolutionPolicies) {
    struct Case {
        float frameW, frameH, designW, designH;
        ResolutionPolicy policy;
        float winW, winH;
    } cases[] = {
        {1920, 1080, 1365.333f, 768, ResolutionPolicy::FIXED_HEIGHT, 1365.333f, 768},
        {1300, 768, 1300, 768, ResolutionPolicy::FIXED_HEIGHT, 1300, 768},
        // Fixed width: the extra height of a 4:3 screen lies above y = 768.
        {1024, 768, 1300, 768, ResolutionPolicy::FIXED_WIDTH, 1300, 975},
        {2048, 1536, 1300, 768, ResolutionPolicy::FIXED_WIDTH, 1300, 975},
    };
    for (const Case& c : cases) {
        d->setFrameSize(c.frameW, c.frameH);
        d->setDesignResolutionSize(c.designW, c.designH, c.policy);
        EXPECT_NEAR(d->getWinSize().width, c.winW, 0.01) << c.frameW << "x" << c.frameH;
        EXPECT_NEAR(d->getWinSize().height, c.winH, 0.01) << c.frameW << "x" << c.frameH;
        EXPECT_EQ(d->getVisibleOrigin(), Vec2(0, 0));
    }
}

// View pixels count down from the top left, world units up from the bottom left. The scale is 768
// / 1080, so pixel (1920, 1080) lands at (1365.333, 0).
TEST_F(DirectorTest, ViewPixelsMapToWorldUnitsWithYUp) {
    d->setFrameSize(1920, 1080);
    d->setDesignResolutionSize(1365.333f, 768, ResolutionPolicy::FIXED_HEIGHT);
    Vec2 topLeft = d->convertToGL({0, 0});
    Vec2 bottomRight = d->convertToGL({1920, 1080});
    EXPECT_NEAR(topLeft.x, 0, 1e-3);
    EXPECT_NEAR(topLeft.y, 768, 1e-3);
    EXPECT_NEAR(bottomRight.x, 1365.333, 1e-2);
    EXPECT_NEAR(bottomRight.y, 0, 1e-3);
    // Going there and back must return the same point, which ties the two conversions to each
    // other.
    Vec2 round = d->convertToGL(d->convertToUI({700, 300}));
    EXPECT_NEAR(round.x, 700, 1e-3);
    EXPECT_NEAR(round.y, 300, 1e-3);
}

// A scene may ask for its own replacement from inside its update. The request has to wait, or the
// scene would be torn down while its callback is still running. The first frame ticks and keeps
// the old scene; the second switches before the old one could tick again.
TEST_F(DirectorTest, ReplacementTakesEffectBetweenFrames) {
    Scene* first = Scene::create();
    d->runWithScene(first);
    Scene* second = Scene::create();
    int firstTicks = 0;
    bool sawFirstRunningAfterRequest = false;
    first->schedule([&](float) {
        ++firstTicks;
        d->replaceScene(second);
        sawFirstRunningAfterRequest = d->getRunningScene() == first;
    }, "tick");
    // Our own reference keeps the scene alive after the director drops it, so it can still be
    // inspected below.
    first->retain();
    frame();
    EXPECT_TRUE(sawFirstRunningAfterRequest);
    EXPECT_EQ(d->getRunningScene(), first);
    frame();
    EXPECT_EQ(d->getRunningScene(), second);
    EXPECT_EQ(firstTicks, 1);  // the replaced scene's schedules died with it
    EXPECT_FALSE(first->isRunning());
    EXPECT_EQ(first->getReferenceCount(), 1u);  // only our watch keeps it
    first->release();
}

// A picture that cannot be loaded still gets a texture cached under its name, so plain names serve
// here and log echo is off. The unused texture outlives the request and goes with the switch; the
// shared one stays because the new scene's sprite uses it.
TEST_F(DirectorTest, TexturesOnlyTheOldSceneShowedGoWithIt) {
    Log::setEcho(false);
    Scene* first = Scene::create();
    first->addChild(Sprite::create("first only.png"));
    first->addChild(Sprite::create("both.png"));
    d->runWithScene(first);
    frame();
    Scene* second = Scene::create();
    second->addChild(Sprite::create("both.png"));
    d->replaceScene(second);
    EXPECT_NE(TextureCache::instance().getTextureForKey("first only.png"), nullptr);
    frame();
    EXPECT_EQ(TextureCache::instance().getTextureForKey("first only.png"), nullptr);
    EXPECT_NE(TextureCache::instance().getTextureForKey("both.png"), nullptr);
    Log::takeLines();
    Log::setEcho(true);
}

// A one-second fade spans 60 frames. After 29 the old scene still runs, the 30th reaches 0.5 s and
// switches, and 30 more finish the fade. A touch that begins in between is dropped, so no active
// touch is left.
TEST_F(DirectorTest, FadeSwitchesAtItsMidpointAndIgnoresTouches) {
    Scene* map = Scene::create();
    d->runWithScene(map);
    frame();
    Scene* title = Scene::create();
    d->replaceSceneWithFade(title, 1.0f);
    for (int i = 0; i < 29; ++i) frame();
    EXPECT_EQ(d->getRunningScene(), map);
    EXPECT_TRUE(d->isInTransition());
    d->getEventDispatcher()->dispatchTouch(EventDispatcher::TouchPhase::Began, 0, {10, 10});
    EXPECT_EQ(d->getEventDispatcher()->activeTouch(), nullptr);
    frame();
    EXPECT_EQ(d->getRunningScene(), title);
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_FALSE(d->isInTransition());
}

// The two paused frames deliver no tick. The first frame after resume ticks with 0 instead of 3.0,
// so animations do not leap ahead, and normal steps follow.
TEST_F(DirectorTest, PauseStopsUpdatesAndResumeStartsFromZeroTime) {
    Scene* s = Scene::create();
    d->runWithScene(s);
    std::vector<float> dts;
    s->schedule([&](float dt) { dts.push_back(dt); }, "tick");
    frame(0.5f);
    d->pause();
    frame(0.5f);
    frame(0.5f);
    d->resume();
    frame(3.0f);  // the long gap while paused does not count
    frame(0.25f);
    EXPECT_EQ(dts, (std::vector<float>{0.5f, 0.0f, 0.25f}));
}

// Of four frames the two in the middle are ignored, which leaves two ticks. The same scene carries
// on afterwards.
TEST_F(DirectorTest, StoppedAnimationNeitherUpdatesNorRestartsTheScene) {
    Scene* s = Scene::create();
    d->runWithScene(s);
    int ticks = 0;
    s->schedule([&](float) { ++ticks; }, "tick");
    frame();
    d->stopAnimation();
    frame();
    frame();
    d->startAnimation();
    frame();
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(d->getRunningScene(), s);
}

// Tasks are queued by the calling thread and run inside the next mainLoop, even while animation is
// stopped. Otherwise the queued startAnimation could never bring the loop back.
TEST_F(DirectorTest, TasksFromAnotherThreadRunOnTheNextFrameEvenInTheBackground) {
    Scene* s = Scene::create();
    d->runWithScene(s);
    d->stopAnimation();
    std::thread host([&] {
        for (int i = 0; i < 100; ++i) d->runOnMainThread([&] { d->pause(); });
        d->runOnMainThread([&] { d->startAnimation(); });
    });
    // Joining first means the whole queue is filled before the checks, so an unpaused director
    // proves that the tasks are still waiting.
    host.join();
    EXPECT_FALSE(d->isPaused());  // nothing ran on the host thread itself
    frame();
    EXPECT_TRUE(d->isPaused());
    EXPECT_TRUE(d->isAnimating());
}

}  // namespace
