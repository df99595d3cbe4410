// The toolkit every screen stands on: display fit, holds, hints, helpers
// and the level router.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/GameSceneTest.h"

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/input/EventDispatcher.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/Log.h"
#include "engine/widgets/ParticleSystem.h"
#include "game/shell/AppDelegate.h"
#include "game/shell/Globals.h"
#include "game/shell/RedirectView.h"
#include "game/toolkit/ActivityFrame.h"
#include "game/toolkit/Helpers.h"
#include "game/toolkit/HintAnimation.h"
#include "tests/support/TestFolder.h"

using namespace eng;

namespace {

// Each test starts with an empty running scene and adds only the nodes it looks at, so child
// counts, sounds and positions come from the test itself.
class ToolkitTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        scene = Scene::create();
        start(scene);
    }
    // A plain pointer that does not keep the scene alive; once the router has replaced the scene
    // it is only compared, never followed.
    Scene* scene = nullptr;
};

// The game's start on a store another game saves into meanwhile (a second
// window on one store): the first-start values take back no area the other
// unlocked, and a reward the other was granted is not this game's.
TEST_F(ToolkitTest, AFirstStartTakesBackNothingAnotherGameSavedMeanwhile) {
    TestFolder files{"cradle-first-start"};
    const std::string file = files / "store.json";
    KeyValueStore& store = KeyValueStore::instance();
    // The game's store opens the file before the other one saves, so what it has read by then
    // lacks the other's values. That is the state in which a careless first start would overwrite
    // them.
    store.open(file);
    KeyValueStore other;
    other.open(file);
    other.setBoolForKey("WatchAdLevel3", true);
    other.setBoolForKey("WatchAdShowSuccessFully", true);
    other.flush();
    AppDelegate app;
    app.applicationDidFinishLaunching();
    // A third store reads the file afresh, so these checks see what reached the disk and not what
    // either game holds in memory.
    KeyValueStore onDisk;
    onDisk.open(file);
    EXPECT_TRUE(onDisk.getBoolForKey("WatchAdLevel3"));
    // The key must exist as well as read false: this tells a first-start value that was written
    // from one that is merely missing.
    EXPECT_TRUE(onDisk.hasKey("WatchAdLevel4"));
    EXPECT_FALSE(onDisk.getBoolForKey("WatchAdLevel4"));
    EXPECT_TRUE(store.getBoolForKey("WatchAdLevel3"));
    EXPECT_FALSE(store.getBoolForKey("WatchAdShowSuccessFully"));
    // The store is one instance for the whole process and the folder goes out of scope here, so
    // the store is moved off this file first.
    store.open("");
}

TEST_F(ToolkitTest, DesignAreaFitsEveryScreenShape) {
    // The area is at least 1300 x 768 and grows on one side only. At 1920x1080 the height stays
    // 768, the width becomes 768 * 1920 / 1080 = 1365.333, and half the surplus over 1300 is the
    // adjust, 32.667. At 1024x768, squarer than 1300:768, the width stays 1300 and the height
    // becomes 1300 * 768 / 1024 = 975.
    struct Case {
        float frameW, frameH;
        float winW, winH, widthAdjust;
        ResolutionPolicy policy;
    } cases[] = {
        {1920, 1080, 1365.333f, 768, 32.667f, ResolutionPolicy::FIXED_HEIGHT},
        {1024, 768, 1300, 975, 0, ResolutionPolicy::FIXED_WIDTH},
        {1300, 768, 1300, 768, 0, ResolutionPolicy::FIXED_HEIGHT},
        // A surface without height yet must not divide by zero.
        {1920, 0, 1300, 768, 0, ResolutionPolicy::FIXED_HEIGHT},
        {0, 0, 1300, 768, 0, ResolutionPolicy::FIXED_HEIGHT},
    };
    Director* d = Director::getInstance();
    for (const Case& c : cases) {
        d->setFrameSize(c.frameW, c.frameH);
        AppDelegate::fitDesignArea(d->getFrameSize());
        EXPECT_NEAR(d->getWinSize().width, c.winW, 0.01) << c.frameW << "x" << c.frameH;
        EXPECT_NEAR(d->getWinSize().height, c.winH, 0.01) << c.frameW << "x" << c.frameH;
        EXPECT_NEAR(WidthAdjust, c.widthAdjust, 0.01) << c.frameW << "x" << c.frameH;
        EXPECT_EQ(d->getResolutionPolicy(), c.policy) << c.frameW << "x" << c.frameH;
    }
    d->setFrameSize(1920, 1080);
    // Drops what the fits in the loop logged, so that the single line counted below belongs to the
    // next call.
    Log::takeLines();
    AppDelegate::fitDesignArea(d->getFrameSize());
    auto lines = Log::takeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "final design res width: 1365.3333; height: 768.0000; ar: 1.7778;");
}

// Exposes the frame's holds to the test.
class HoldingScreen : public ListenerLayer {
public:
    using ListenerLayer::HoldTouchOFF;
    using ListenerLayer::isTouchEnabled;
    using ListenerLayer::registerTouch;
    bool onTouchBegan(Touch*, Event*) override { return true; }
};

// A screen of either style whose hold timer is a plain node.
template <class Style>
class TimedScreen : public Style {
public:
    // Calls Layer::init and not the style's own, so the hold timer is the plain node made here.
    // The style is a template parameter, so its inherited members are reached through this->.
    bool init() override {
        if (!Layer::init()) return false;
        this->holdTimer = Node::create();
        this->addChild(this->holdTimer);
        return true;
    }
    using Style::holdThen;
    using Style::isHeld;
    using Style::Touch_Method;
    bool onTouchBegan(Touch*, Event*) override { return true; }
};

// At 60 frames a second the first hold would end at frame 180. The second starts at frame 60 and
// ends at 120, so touches must still be off at 119 and back on one frame later.
TEST_F(ToolkitTest, ALaterHoldReplacesAnEarlierOne) {
    auto* screen = createLayer<HoldingScreen>();
    scene->addChild(screen);
    screen->registerTouch();
    screen->HoldTouchOFF(3);
    frames(60);
    screen->HoldTouchOFF(1);
    frames(59);
    EXPECT_FALSE(screen->isTouchEnabled());
    frames(1);
    EXPECT_TRUE(screen->isTouchEnabled());  // 1 s after the second hold, not 3 s after the first
}

// Runs the same checks on either style. It stands outside the fixture, so the scene and the frame
// stepper are handed in.
template <class Style>
void checkHoldTimer(Scene* scene, void (*frames)(int)) {
    auto* screen = createLayer<TimedScreen<Style>>();
    scene->addChild(screen);
    screen->Touch_Method(2);
    frames(119);
    EXPECT_TRUE(screen->isHeld());
    frames(1);
    EXPECT_FALSE(screen->isHeld());

    // The callback holds a reference to this local, which is sound because the hold runs out
    // within the 60 frames stepped before the function returns.
    int calls = 0;
    screen->holdThen(1, [&calls] { ++calls; });
    frames(59);
    EXPECT_TRUE(screen->isHeld());
    EXPECT_EQ(calls, 0);
    frames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(screen->isHeld());
}

TEST_F(ToolkitTest, HoldTimerHoldsForItsTimeInBothStyles) {
    checkHoldTimer<HoldTimerLayer>(scene, &GameSceneTest::frames);
    checkHoldTimer<ListenerLayer>(scene, &GameSceneTest::frames);
}

TEST_F(ToolkitTest, PicturesPlayAtTheirDelayAndTheLastStays) {
    Sprite* film = createSprite(scene, "ME_bg.png", {650, 384});
    // Two pictures at 0.4 s, or 24 frames, each and played twice take 96 frames in all. Frame 200
    // is well past the end and must still show the second picture.
    film->runAction(picturesAnimation(numberedFiles("ME_Bread", 1, 2), 0.4f, 2));
    struct Seen {
        int frame;
        const char* picture;
    } seen[] = {{1, "ME_Bread1.png"}, {24, "ME_Bread2.png"}, {48, "ME_Bread1.png"}, {72, "ME_Bread2.png"},
                {200, "ME_Bread2.png"}};
    int at = 0;
    for (const Seen& s : seen) {
        // The table counts frames from the film's start, so only the difference to the last look
        // is stepped: from 24 to 48 is 24 more.
        frames(s.frame - at);
        at = s.frame;
        EXPECT_EQ(film->getResourceName(), s.picture) << "frame " << s.frame;
    }
    EXPECT_EQ(film->getNumberOfRunningActions(), 0u);

    // 1.5 s is 90 frames: the action is still running at 89 and gone at 90.
    film->runAction(showPicture("ME_Bread1.png", 1.5f));
    frames(89);
    EXPECT_EQ(film->getNumberOfRunningActions(), 1u);
    frames(1);
    EXPECT_EQ(film->getNumberOfRunningActions(), 0u);
}

TEST_F(ToolkitTest, TapHandWaitsForItsDelayAndHidingCancelsIt) {
    auto* hint = createLayer<HintAnimation>();
    scene->addChild(hint);
    hint->ShowTapHintHand({300, 200}, 0, 1.0f);
    frames(59);
    EXPECT_FALSE(hint->isTapHandShowing());
    frames(1);
    EXPECT_TRUE(hint->isTapHandShowing());
    EXPECT_EQ(hint->tapHandPoint(), Vec2(300, 200));

    hint->ShowTapHintHand({500, 100}, 0, 0.5f);
    hint->HideHint();  // during the delay: never shown
    // Two seconds, four times the cancelled delay, so a hand that was still due would have come up
    // by now.
    frames(120);
    EXPECT_FALSE(hint->isTapHandShowing());
}

TEST_F(ToolkitTest, ArrowBouncesByItsDirectionAndStaysStillForUnknownCodes) {
    auto* hint = createLayer<HintAnimation>();
    scene->addChild(hint);
    struct Case { int direction; Vec2 halfwayOffset; } cases[] = {
        {0, {0, -15}}, {3, {-15, 0}}, {5, {15, 15}}, {8, {0, 0}}, {-1, {0, 0}},
    };
    for (const Case& c : cases) {
        // The arrow is not hidden between cases, so each call also has to replace the bounce of
        // the one before. For direction 5 the picture is at (415, 315) after half a second while
        // the rest point stays (400, 300).
        hint->ShowArrowHint({400, 300}, 0, 0, c.direction);
        frames(30);  // half a second of bounce, which starts with the place
        ASSERT_TRUE(hint->isArrowShowing());
        EXPECT_EQ(hint->arrowRestPoint(), Vec2(400, 300));
        Node* arrow = nullptr;
        for (Node* child : hint->getChildren())
            if (child->getResourceName() == "Common_ArrowIndication.png") arrow = child;
        ASSERT_NE(arrow, nullptr);
        EXPECT_NEAR(arrow->getPositionX(), 400 + c.halfwayOffset.x, 0.01) << c.direction;
        EXPECT_NEAR(arrow->getPositionY(), 300 + c.halfwayOffset.y, 0.01) << c.direction;
    }
}

TEST_F(ToolkitTest, HidingTheArrowLeavesTheTapHand) {
    auto* hint = createLayer<HintAnimation>();
    scene->addChild(hint);
    hint->ShowTapHintHand({300, 200}, 0, 0);
    hint->ShowArrowHint({600, 300}, 0, 0, 1);
    frames(2);
    hint->HideArrowHint();
    // Half a second more shows that the hand goes on showing and that the arrow does not come
    // back.
    frames(30);
    EXPECT_FALSE(hint->isArrowShowing());
    EXPECT_TRUE(hint->isTapHandShowing());
}

TEST_F(ToolkitTest, PraiseRestsForThreeSeconds) {
    Node* timer = Node::create();
    scene->addChild(timer);
    int praised = 0;
    // Numbers 12 to 15 stay quiet, so count the calls that were let through.
    for (int second = 0; second < 9; ++second) {
        // Must be read before the call, since a praise that is let through leaves its rest running
        // on this node. No running action means the next call may praise.
        size_t before = timer->getNumberOfRunningActions();
        AppriciationSound(timer);
        if (before == 0) ++praised;
        EXPECT_LE(effects().size(), before == 0 ? 1u : 0u) << second;
        frames(60);
    }
    EXPECT_EQ(praised, 3);  // at 0, 3 and 6 s
}

TEST_F(ToolkitTest, PopupCloseRemovesAfterItsDelayAndShrink) {
    RefPtr<Node> popup(Node::create());  // watched beyond its removal
    scene->addChild(popup.get());
    // One second of delay and half a second of shrinking make 90 frames, so the popup still has
    // its parent at frame 89.
    PopupClose(popup.get(), {0, 0}, 1.0f);
    frames(89);
    EXPECT_EQ(popup->getParent(), scene);
    frames(1);
    EXPECT_EQ(popup->getParent(), nullptr);
    EXPECT_EQ(effects(), (std::vector<std::string>{"pop_up_close.mp3"}));
}

TEST_F(ToolkitTest, EntrySoundsCutTheirOwnKindOnly) {
    Node* plate = Node::create();
    scene->addChild(plate);
    ToolEntry(plate, {100, 0}, 0);
    frames(1);
    // The next entry overwrites this global id, so the first is kept here to compare with.
    unsigned firstEntry = SoundEntry;
    ToolExit(plate, {0, 0}, 0);
    ToolEntry(plate, {100, 0}, 0);
    frames(1);
    EXPECT_NE(SoundEntry, firstEntry);
    EXPECT_NE(SoundExit, 0u);
    EXPECT_EQ(effects(), (std::vector<std::string>{"panel_come.mp3", "pop_up_close.mp3", "panel_come.mp3"}));
}

// A tool is leaving from its exit's start (its delay included) until it has
// gone; an entry or another motion is no leaving.
TEST_F(ToolkitTest, AToolIsLeavingOnlyWhileItsExitRuns) {
    Node* tool = Node::create();
    scene->addChild(tool);
    ToolEntry(tool, {100, 0}, 0);
    frames(1);
    EXPECT_FALSE(isLeaving(tool));
    wait(0.6f);
    ToolExit(tool, {2000, 0}, 0.3f);
    // Asked with no frame in between: the tool counts as leaving from the call itself, while the
    // 0.3 s delay has yet to pass.
    EXPECT_TRUE(isLeaving(tool));
    // 0.7 s after the call the delay is over and the tool is on its way; by 0.9 s it has arrived.
    wait(0.7f);
    EXPECT_TRUE(isLeaving(tool));
    wait(0.2f);
    EXPECT_FALSE(isLeaving(tool));
    EXPECT_EQ(tool->getPosition(), Vec2(2000, 0));
}

TEST_F(ToolkitTest, CelebrationParticlesByKind) {
    // A phase's particles ignore the point asked for and go to (650, -10), while a tool's stay
    // where asked. The level picks the tool's file, but the numbers differ: level 8 gives file 3,
    // and levels 3 and 42 both give file 4.
    struct Case { bool tool; int level; Vec2 asked; const char* file; Vec2 placed; const char* sound; } cases[] = {
        {false, 3, {100, 100}, "PhaseComplete1.plist", {650, -10}, "cheer.mp3"},
        {true, 3, {100, 100}, "ToolCompleteParti4.plist", {100, 100}, "PARTICLE.mp3"},
        {true, 8, {5, 6}, "ToolCompleteParti3.plist", {5, 6}, "PARTICLE.mp3"},
        {true, 42, {5, 6}, "ToolCompleteParti4.plist", {5, 6}, "PARTICLE.mp3"},
    };
    for (const Case& c : cases) {
        // AddParticle takes no level, so the global has to be set before the call.
        WhichLevel = c.level;
        ParticleSystem* p = AddParticle(scene, c.asked, false, true, 1000, c.tool);
        EXPECT_EQ(p->getResourceName(), c.file);
        EXPECT_EQ(p->getPosition(), c.placed);
        EXPECT_EQ(p->getLocalZOrder(), 1000);
        EXPECT_EQ(effects(), (std::vector<std::string>{c.sound}));
    }
}

TEST_F(ToolkitTest, RouterWrapsAfterTheLastLevelAndIgnoresUnknownNumbers) {
    WhichLevel = 5;
    RedirectView(12);
    // A frame is run before looking, so that a scene change wrongly asked for would have had its
    // chance to happen.
    frames(1);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), scene);
    EXPECT_EQ(Log::takeLines().size(), 1u);

    RedirectView(0);
    frames(1);
    Scene* map = Director::getInstance()->getRunningScene();
    ASSERT_NE(map, scene);
    auto* layer = dynamic_cast<GameLayer*>(map->getChildren().front());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->className(), "LevelScreen");

    WhichLevel = 10;
    // Checked without running a frame: the wrap from 10 to 1 happens inside the call and does not
    // wait for the new scene.
    RedirectView(10);
    EXPECT_EQ(WhichLevel, 1);
}

}  // namespace
