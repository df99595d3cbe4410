// The nudge: after 6 s of nothing, with no hint showing, the tap hand (and
// for a drag the arrow) shows the screen's next step; it waits for holds,
// popups, a screen still opening and the screen's own hints, goes when a
// finger comes down, and never takes the touch.
#include <gtest/gtest.h>

#include <optional>

#include "tests/game/GameSceneTest.h"

#include "engine/actions/Actions.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/input/EventDispatcher.h"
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
    // A touch that did not follow the nudge: 6 s again.
    wait(5.9f);
    EXPECT_FALSE(handShows());
    wait(0.2f);
    EXPECT_TRUE(handShows());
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

}  // namespace
