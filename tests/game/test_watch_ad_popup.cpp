// The rewarded-video offer: watch asks the host for a video, close shrinks
// the popup away, and touches during either hold reach the screen below.
#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/EventDispatcher.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Log.h"
#include "game/shell/WatchAdPopup.h"
#include "game/toolkit/HostBridge.h"

using namespace eng;
using Phase = EventDispatcher::TouchPhase;

namespace {

class CountingHost : public HostBridge {
public:
    void callStaticVoid(const HostCall& call) override { calls.push_back(call.name()); }
    std::vector<std::string> calls;
};

// The playroom's stand-in: counts the touches that reach it.
class Below : public Layer {
public:
    static Below* create() {
        auto* b = new Below();
        b->autorelease();
        b->init();
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [b](Touch*, Event*) { return ++b->touches, true; };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, b);
        return b;
    }
    int touches = 0;
};

class WatchAdPopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setEcho(false);
        FileUtils::instance().addSearchPath(CRADLE_ASSET_DIR);
        Director* d = Director::getInstance();
        d->setFrameSize(1300, 768);
        d->setDesignResolutionSize(1300, 768, ResolutionPolicy::FIXED_HEIGHT);
        Scene* scene = Scene::create();
        d->runWithScene(scene);
        below = Below::create();
        scene->addChild(below);
        popup = RefPtr<WatchAdPopup>(createLayer<WatchAdPopup>());
        below->addChild(popup.get(), 1000, 1212);
        HostBridge::install(&host);
        frames(1);
    }
    void TearDown() override {
        HostBridge::install(nullptr);
        popup = {};
        Director::getInstance()->end();
        Log::setEcho(true);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) Director::getInstance()->mainLoop(1.0f / 60);
    }
    // A tap at a design point (the frame is the design area).
    void tap(Vec2 p) {
        EventDispatcher* e = Director::getInstance()->getEventDispatcher();
        e->dispatchTouch(Phase::Began, 0, {p.x, 768 - p.y});
        e->dispatchTouch(Phase::Ended, 0, {p.x, 768 - p.y});
    }
    const Vec2 watchButton{676, 101}, closeButton{895, 540};
    Below* below = nullptr;
    RefPtr<WatchAdPopup> popup;
    CountingHost host;
};

TEST_F(WatchAdPopupTest, WatchAsksAgainOnlyAfterItsHold) {
    tap({100, 700});  // nothing hit: still claimed
    EXPECT_EQ(below->touches, 0);
    tap(watchButton);
    tap(watchButton);  // within 0.5 s: not the popup's, the playroom sees it
    EXPECT_EQ(host.calls, std::vector<std::string>{"RewardVideoAD"});
    EXPECT_EQ(below->touches, 1);
    frames(30);
    tap(watchButton);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"RewardVideoAD", "RewardVideoAD"}));
}

TEST_F(WatchAdPopupTest, CloseShrinksThePopupAwayAndLetsTouchesThrough) {
    tap(closeButton);
    frames(29);
    EXPECT_EQ(popup->getParent(), below);
    tap(watchButton);  // during the close hold
    EXPECT_EQ(below->touches, 1);
    EXPECT_TRUE(host.calls.empty());
    frames(1);
    EXPECT_EQ(popup->getParent(), nullptr);
}

}  // namespace
