// The nudge: after 6 s without progress, with no hint showing, the tap hand
// (and for a drag the arrow) shows the screen's next step; it waits for
// holds, popups, a screen still opening and the screen's own hints, goes
// while a finger is down, and never takes the touch. A step that goes on
// after its arrow shows a hand rubbing there.
#include <gtest/gtest.h>

#include <optional>

#include "tests/game/GameSceneTest.h"

#include "engine/actions/Actions.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/input/EventDispatcher.h"
#include "game/shell/Globals.h"
#include "game/shell/LevelScreen.h"
#include "game/toolkit/ActivityFrame.h"
#include "game/toolkit/HintAnimation.h"
#include "game/toolkit/Nudge.h"

using namespace eng;

namespace {

// A screen with one thing to take and, for drags, a place to take it to.
class NudgedScreen : public HoldTimerLayer {
public:
    bool init() override {
        if (!Layer::init()) return false;
        holdTimer = Node::create();
        addChild(holdTimer);
        thing = Sprite::create("Done.png");
        thing->setPosition(400, 300);
        addChild(thing);
        ownHint = createLayer<HintAnimation>();
        addChild(ownHint, 20);
        nudge = Nudge::addTo(this, [this]() -> std::optional<NudgeStep> {
            std::optional<NudgeStep> step = tapOn(this, thing);
            if (step && dragTo) step->arrow = dragTo;
            if (step) step->carried = carried;
            return step;
        });
        return true;
    }
    bool onTouchBegan(Touch*, Event*) override { return false; }
    using HoldTimerLayer::Touch_Method;

    Sprite* thing = nullptr;
    HintAnimation* ownHint = nullptr;
    Nudge* nudge = nullptr;
    std::optional<Vec2> dragTo;
    bool carried = false;
};

class NudgeTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        Nudge::forgetTheChild();
        Scene* scene = Scene::create();
        screen = createLayer<NudgedScreen>();
        scene->addChild(screen);
        start(scene);
    }
    // The nudge's own hint layer: what it shows.
    static const HintAnimation* shown(const NudgedScreen* s) {
        for (const Node* child : s->nudge->getChildren())
            if (auto* hint = dynamic_cast<const HintAnimation*>(child)) return hint;
        return nullptr;
    }
    bool handShows() const { return shown(screen)->isTapHandShowing(); }
    bool arrowShows() const { return shown(screen)->isArrowShowing(); }
    NudgedScreen* screen = nullptr;
};

TEST_F(NudgeTest, ShowsAfterSixQuietSecondsAndGoesWhenAFingerComesDown) {
    wait(5.9f);
    EXPECT_FALSE(handShows());
    wait(0.2f);
    ASSERT_TRUE(handShows());
    EXPECT_EQ(shown(screen)->tapHandPoint(), Vec2(400, 300));
    touch(Phase::Began, {900, 600});
    EXPECT_FALSE(handShows());
    // Nothing took the touch: the nudge only watches.
    EXPECT_FALSE(Director::getInstance()->getEventDispatcher()->isTouchClaimed());
    touch(Phase::Ended, {900, 600});
    // A tap that changed nothing is no progress: the hand is back at once.
    frames(1);
    EXPECT_TRUE(handShows());
}

// Six seconds count from the last progress, not from the last touch: taps
// every 3 s that change nothing still see the nudge; a touch that moves an
// opacity or a tag, or a new step, starts the count again.
TEST_F(NudgeTest, CountsFromTheLastProgressNotTheLastTouch) {
    for (int i = 0; i < 3; ++i) {
        wait(2.9f);
        tap({900, 600});
    }
    frames(1);
    EXPECT_TRUE(handShows());

    struct Case {
        const char* what;
        std::function<void(NudgedScreen&)> progress;
    } cases[] = {
        {"an opacity rubbed up", [](NudgedScreen& s) { s.thing->setOpacity(200); }},
        {"a counter in a tag", [](NudgedScreen& s) { s.thing->setTag(3); }},
        {"a thing that comes", [](NudgedScreen& s) { s.addChild(Node::create()); }},
        {"the next step", [](NudgedScreen& s) {
             s.thing = Sprite::create("Done.png");
             s.thing->setPosition(600, 300);
             s.addChild(s.thing);
         }},
    };
    for (const Case& c : cases) {
        SetUp();
        wait(3);
        touch(Phase::Began, {900, 600});
        c.progress(*screen);
        frames(1);
        touch(Phase::Ended, {900, 600});
        wait(5.8f);
        EXPECT_FALSE(handShows()) << c.what;
        wait(0.3f);
        EXPECT_TRUE(handShows()) << c.what;
        TearDown();
    }
}

// An arrow gone under the finger while the step still names its thing: the
// work goes on there. A rubbing hand shows once the finger rests 1.5 s, or
// when it lifts early, and goes when the step moves on.
TEST_F(NudgeTest, AStepThatGoesOnAfterItsArrowShowsAHandRubbingThere) {
    const Vec2 target{800, 500};
    auto carryToTheTarget = [&] {
        wait(0.5f);
        touch(Phase::Began, {400, 300});
        screen->ownHint->ShowArrowHint(target, 0, 0, 0);
        frames(1);
        touch(Phase::Moved, {600, 400});
        touch(Phase::Moved, target);
        screen->ownHint->HideArrowHint();
        frames(1);
    };
    auto rubHandShows = [&] { return screen->nudge->isCueShowing(); };
    auto rubHandPoint = [&] {
        for (const Node* child : screen->nudge->getChildren())
            if (auto* h = dynamic_cast<const HintAnimation*>(child); h && h->isRubHandShowing()) return h->tapHandPoint();
        return Vec2{};
    };

    carryToTheTarget();
    wait(1.3f);
    EXPECT_FALSE(rubHandShows());
    wait(0.3f);
    ASSERT_TRUE(rubHandShows());
    EXPECT_EQ(rubHandPoint(), target);
    touch(Phase::Ended, target);
    EXPECT_TRUE(rubHandShows());

    // Lifted as soon as the arrow went: the hand rubs there at once.
    TearDown();
    SetUp();
    carryToTheTarget();
    touch(Phase::Ended, target);
    frames(1);
    ASSERT_TRUE(rubHandShows());
    EXPECT_EQ(rubHandPoint(), target);
    // The step done: the next thing, and the hand goes.
    screen->thing = Sprite::create("Done.png");
    screen->thing->setPosition(600, 300);
    screen->addChild(screen->thing);
    frames(2);
    EXPECT_FALSE(rubHandShows());

    // A step done as the finger lifts (a drop) shows no rubbing.
    TearDown();
    SetUp();
    carryToTheTarget();
    screen->thing->setPosition(100000, 100000);
    touch(Phase::Ended, target);
    screen->thing = Sprite::create("Done.png");
    screen->thing->setPosition(600, 300);
    screen->addChild(screen->thing);
    wait(1);
    EXPECT_FALSE(rubHandShows());
}

TEST_F(NudgeTest, WaitsWhileTheScreenIsBusyOrHintsOfItsOwn) {
    struct Case {
        const char* what;
        std::function<void(NudgedScreen&)> busy;
    } cases[] = {
        {"a hold", [](NudgedScreen& s) { s.Touch_Method(10); }},
        {"its own tap hand", [](NudgedScreen& s) { s.ownHint->ShowTapHintHand({100, 100}, 0, 0); }},
        {"its own arrow", [](NudgedScreen& s) { s.ownHint->ShowArrowHint({100, 100}, 0, 0, 0); }},
        {"a popup over it", [](NudgedScreen& s) { s.addChild(createLayer<NudgedScreen>(), 1000); }},
        {"opening", [](NudgedScreen& s) {
             s.setScale(0.5f);
             s.runAction(ScaleTo::create(10, 1));
         }},
        {"its thing off screen", [](NudgedScreen& s) { s.thing->setPosition(2050, 90); }},
        {"its thing hidden", [](NudgedScreen& s) { s.thing->setOpacity(0); }},
    };
    for (const Case& c : cases) {
        SetUp();
        c.busy(*screen);
        wait(8);
        EXPECT_FALSE(handShows()) << c.what;
        TearDown();
    }
}

TEST_F(NudgeTest, ADragKeepsItsArrowWhileCarriedAndTheNextComesSoonAfter) {
    screen->dragTo = Vec2{800, 500};
    wait(6.1f);
    ASSERT_TRUE(handShows());
    ASSERT_TRUE(arrowShows());
    EXPECT_EQ(shown(screen)->arrowRestPoint(), Vec2(800, 500));
    touch(Phase::Began, {400, 300});
    touch(Phase::Moved, {600, 400});
    EXPECT_FALSE(handShows());
    EXPECT_TRUE(arrowShows());
    touch(Phase::Ended, {600, 400});
    EXPECT_FALSE(arrowShows());
    // The child followed it: the next nudge after a second.
    wait(1.1f);
    EXPECT_TRUE(handShows());
}

TEST_F(NudgeTest, AThingHeldWithNoArrowOfItsOwnShowsTheArrowAloneAfterSixSeconds) {
    screen->dragTo = Vec2{800, 500};
    screen->carried = true;
    touch(Phase::Began, {400, 300});
    wait(5.9f);
    EXPECT_FALSE(arrowShows());
    wait(0.2f);
    EXPECT_TRUE(arrowShows());
    EXPECT_FALSE(handShows());
    EXPECT_FALSE(Director::getInstance()->getEventDispatcher()->isTouchClaimed());
    // Put down: the arrow goes with it.
    touch(Phase::Ended, {400, 300});
    EXPECT_FALSE(arrowShows());
    // A finger held on a screen whose step is no carried drag shows nothing.
    screen->carried = false;
    touch(Phase::Began, {400, 300});
    wait(8);
    EXPECT_FALSE(arrowShows());
    EXPECT_FALSE(handShows());
    touch(Phase::Ended, {400, 300});
}

// The level map scrolled away from the next level: the hand drags the map
// its way until the level's picture shows, then taps it.
TEST_F(NudgeTest, TheMapScrolledAwayFromTheNextLevelShowsTheWayThere) {
    TearDown();
    SetUp();
    isMainScreen = true;
    LevelScreenCurrentPosi = {WidthAdjust - 1184, 0};
    WhichLevel = 1;
    start(LevelScreen::createScene());
    const Node* map = running()->getChildren().front();
    const Nudge* nudge = nullptr;
    for (const Node* child : map->getChildren())
        if (auto* found = dynamic_cast<const Nudge*>(child)) nudge = found;
    ASSERT_NE(nudge, nullptr);
    auto hand = [&]() -> std::optional<Vec2> {
        for (const Node* child : nudge->getChildren())
            if (auto* h = dynamic_cast<const HintAnimation*>(child); h && h->isTapHandShowing())
                return h->convertToWorldSpace(h->tapHandPoint());
        return std::nullopt;
    };
    Sprite* levelOne = findSprite("LS_Level1_1.png");
    auto levelOneShows = [&] {
        Rect box = levelOne->getParent()->getNodeToWorldTransform().applyToRect(levelOne->getBoundingBox());
        return box.getMidX() > 0 && box.getMidX() < Director::getInstance()->getVisibleSize().width;
    };
    ASSERT_FALSE(levelOneShows());
    wait(6.1f);
    int strokes = 0;
    while (!levelOneShows() && strokes < 6) {
        // Watch the hand draw: it goes from one side of the screen towards
        // the other, the way the map must be dragged.
        std::optional<Vec2> from = hand();
        ASSERT_TRUE(from.has_value()) << "after " << strokes << " strokes";
        wait(1);
        std::optional<Vec2> along = hand();
        ASSERT_TRUE(along.has_value());
        ASSERT_GT(along->x, from->x) << "the map must move right to show level 1";
        drag(*from, *from + Vec2{500, 0}, 10);
        ++strokes;
        wait(1.1f);
    }
    EXPECT_TRUE(levelOneShows());
    std::optional<Vec2> tapAt;
    for (int i = 0; i < 400 && !(tapAt = hand()); ++i) frames(1);
    ASSERT_TRUE(tapAt.has_value());
    Rect box = levelOne->getParent()->getNodeToWorldTransform().applyToRect(levelOne->getBoundingBox());
    EXPECT_TRUE(box.containsPoint(*tapAt));
}

}  // namespace
