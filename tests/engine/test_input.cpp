// Touch and key delivery: who is asked first, swallowing, disabled
// listeners, one finger at a time, and nodes removed while they handle a
// touch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/EventDispatcher.h"
#include "tests/engine/SceneTest.h"

using namespace eng;

namespace {

using Phase = EventDispatcher::TouchPhase;

// Tests send touches through the Director's dispatcher and compare the log of what the listeners
// heard, in order. Comparing the whole log also catches calls that should not have come.
class InputTest : public SceneTest {
protected:

    static EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }
    // Touches are given in world units here and sent as view pixels.
    static void touch(Phase phase, Vec2 world = {10, 10}, int id = 0) {
        // View pixels count down from the top and world units up from the bottom: with a 1300 by
        // 768 frame, the default world point (10, 10) is sent as (10, 758).
        dispatcher()->dispatchTouch(phase, id, Director::getInstance()->convertToUI(world));
    }
    static void tap(Vec2 world = {10, 10}) {
        touch(Phase::Began, world);
        touch(Phase::Ended, world);
    }

    // A listener on `node` that writes "<name>:<phase>" to `log` and claims
    // the touch when told to.
    EventListenerTouchOneByOne* record(Node* node, const std::string& name, bool claim = true, bool swallow = false) {
        // Swallowing is set explicitly both ways, so a test does not depend on the listener's
        // default.
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // name and claim are captured by value because the listener outlives this call. The answer
        // returned here decides whether moves and the end follow.
        l->onTouchBegan = [this, name, claim](Touch*, Event*) {
            log.push_back(name + ":began");
            return claim;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + ":moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + ":ended"); };
        l->onTouchCancelled = [this, name](Touch*, Event*) { log.push_back(name + ":cancelled"); };
        dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }
    // Children with the same z draw in the order they were added, so a later one lies on top and
    // is asked first.
    Node* child(Node* parent, int z = 0) {
        Node* n = Node::create();
        parent->addChild(n, z);
        return n;
    }

    std::vector<std::string> log;
};

TEST_F(InputTest, TouchLocationsConvertFromViewPixelsToWorldUnits) {
    struct Case {
        Size frame;
        // The same point in both systems: in a frame 768 high, a view y of 700 is 768 - 700 = 68
        // in the world.
        Vec2 view, world;
    } cases[] = {
        {{1300, 768}, {100, 700}, {100, 68}},
        {{2600, 1536}, {200, 1400}, {100, 68}},  // two pixels per unit
        {{1300, 768}, {0, 768}, {0, 0}},
    };
    for (const Case& c : cases) {
        Director::getInstance()->setFrameSize(c.frame.width, c.frame.height);
        Vec2 began, moved, previous, delta;
        auto* l = EventListenerTouchOneByOne::create();
        // These handlers write to locals of this turn of the loop, so the listener has to be
        // removed before the turn ends.
        l->onTouchBegan = [&](Touch* t, Event*) {
            began = t->getLocation();
            return true;
        };
        l->onTouchMoved = [&](Touch* t, Event*) {
            moved = t->getLocation();
            previous = t->getPreviousLocation();
            delta = t->getDelta();
        };
        dispatcher()->addEventListenerWithSceneGraphPriority(l, scene);
        dispatcher()->dispatchTouch(Phase::Began, 0, c.view);
        // Up the screen is a smaller view y but a larger world y, so the expected delta is
        // positive.
        dispatcher()->dispatchTouch(Phase::Moved, 0, c.view + Vec2(0, -20));  // 20 px up the screen
        dispatcher()->dispatchTouch(Phase::Ended, 0, c.view);
        dispatcher()->removeEventListener(l);
        // The world is 768 units high: in the frame of 1536 pixels a pixel is half a unit, and 20
        // pixels move the touch by 10.
        float unitsPerPixel = 768 / c.frame.height;
        EXPECT_NEAR(began.x, c.world.x, 1e-3) << c.frame.width;
        EXPECT_NEAR(began.y, c.world.y, 1e-3) << c.frame.width;
        EXPECT_NEAR(previous.y, c.world.y, 1e-3);
        EXPECT_NEAR(moved.y, c.world.y + 20 * unitsPerPixel, 1e-3);
        EXPECT_NEAR(delta.y, 20 * unitsPerPixel, 1e-3);
        EXPECT_NEAR(delta.x, 0, 1e-3);
    }
}

TEST_F(InputTest, TopDrawnListenersAreAskedFirst) {
    // Drawing order: below (z -1), parent, a (z 0), b (z 1), popup added later.
    Node* parent = child(scene);
    // Added to the scene after parent, so it is drawn over parent and everything in it, whatever
    // the children's z.
    Node* popup = child(scene);
    // Registered in an order that matches neither the drawing nor its reverse, so the result can
    // come only from the tree. No listener claims, so all are asked and the tap leaves only the
    // began entries.
    record(child(parent, 1), "b", false);
    record(child(parent, 0), "a", false);
    record(child(parent, -1), "below", false);
    record(parent, "parent", false);
    record(popup, "popup", false);
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"popup:began", "b:began", "a:began", "parent:began", "below:began"}));
}

TEST_F(InputTest, RaisingZReordersListeners) {
    Node* first = child(scene);
    Node* second = child(scene);
    record(first, "first", false);
    record(second, "second", false);
    // Both listeners are registered by now, so an order fixed at registration would still ask
    // second first.
    first->setLocalZOrder(5);
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"first:began", "second:began"}));
}

TEST_F(InputTest, OnlyClaimedTouchesAreSwallowed) {
    struct Case {
        bool topClaims, topSwallows;
        std::vector<std::string> expected;
    } cases[] = {
        {true, true, {"top:began", "top:moved", "top:ended"}},
        {true, false, {"top:began", "low:began", "top:moved", "low:moved", "top:ended", "low:ended"}},
        {false, true, {"top:began", "low:began", "low:moved", "low:ended"}},
    };
    for (const Case& c : cases) {
        Node* low = child(scene);
        Node* top = child(scene);
        // low always claims and does not swallow, so whether it hears a touch depends on top
        // alone. In the third case top would swallow but declines, and low gets the whole touch.
        record(low, "low");
        record(top, "top", c.topClaims, c.topSwallows);
        log.clear();
        touch(Phase::Began);
        touch(Phase::Moved, {20, 20});
        touch(Phase::Ended, {20, 20});
        EXPECT_EQ(log, c.expected) << c.topClaims << c.topSwallows;
        // Takes the listeners away with their nodes; otherwise they would answer in the next case
        // too.
        low->removeFromParent();
        top->removeFromParent();
    }
}

TEST_F(InputTest, UnclaimedTouchGetsNoMovesOrEnd) {
    record(scene, "s", false);
    touch(Phase::Began);
    // Nobody took the finger although it is still down.
    EXPECT_FALSE(dispatcher()->isTouchClaimed());
    touch(Phase::Moved);
    touch(Phase::Ended);
    EXPECT_EQ(log, (std::vector<std::string>{"s:began"}));
}

// The monkey tells a screen that takes no touch at all from one that does.
TEST_F(InputTest, AClaimLastsWhileTheFingerIsDown) {
    // Claimed here by a listener that does not swallow, which is enough for the dispatcher to
    // count the touch as claimed.
    record(scene, "s");
    EXPECT_FALSE(dispatcher()->isTouchClaimed());
    touch(Phase::Began);
    EXPECT_TRUE(dispatcher()->isTouchClaimed());
    touch(Phase::Ended);
    EXPECT_FALSE(dispatcher()->isTouchClaimed());
}

TEST_F(InputTest, DisabledListenerKeepsItsClaimAndResumes) {
    auto* l = record(scene, "s");
    touch(Phase::Began);
    // Disabling only mutes the listener: the two moves below are lost, not queued, and the third
    // arrives after it is enabled again.
    l->setEnabled(false);
    touch(Phase::Moved);
    touch(Phase::Moved);
    l->setEnabled(true);
    touch(Phase::Moved);
    touch(Phase::Ended);
    EXPECT_EQ(log, (std::vector<std::string>{"s:began", "s:moved", "s:ended"}));
}

TEST_F(InputTest, TouchEndedWhileDisabledIsGoneWhenReenabled) {
    auto* l = record(scene, "s");
    touch(Phase::Began);
    l->setEnabled(false);
    // The listener does not hear this end, but its claim has to go with the finger; otherwise the
    // move below would reach it.
    touch(Phase::Ended);
    l->setEnabled(true);
    touch(Phase::Moved);  // no finger is down any more
    EXPECT_EQ(log, (std::vector<std::string>{"s:began"}));
    // A new touch starts from a clean state, so the lost end does not block the next one.
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"s:began", "s:began", "s:ended"}));
}

// The finger that is down, offered to a listener whose touches come back:
// taken once, then moved and ended as its own; refused while it is disabled,
// when it has the finger already, and when no finger is down.
TEST_F(InputTest, AnOfferedFingerBeginsItsTouchForThatListenerOnly) {
    // Claims the finger in the normal way when it goes down, so it already has it when the offer
    // to it comes.
    auto* below = record(scene, "below");
    auto* l = record(child(scene), "late");
    l->setEnabled(false);
    touch(Phase::Began);
    EXPECT_FALSE(dispatcher()->offerActiveTouch(l));
    l->setEnabled(true);
    // The began call happens inside this offer and goes to l alone: below is not asked again.
    EXPECT_TRUE(dispatcher()->offerActiveTouch(l));
    EXPECT_FALSE(dispatcher()->offerActiveTouch(l));
    EXPECT_FALSE(dispatcher()->offerActiveTouch(below));
    // late hears it first although it claimed later, because moves follow the drawing order and
    // not the order of claims.
    touch(Phase::Moved);
    touch(Phase::Ended);
    EXPECT_FALSE(dispatcher()->offerActiveTouch(l));
    EXPECT_EQ(log, (std::vector<std::string>{"below:began", "late:began", "late:moved", "below:moved", "late:ended",
                                             "below:ended"}));
    // One that declines does not get the rest.
    log.clear();
    auto* declines = record(child(scene), "declines", false);
    touch(Phase::Began);
    // All three have been asked by now and declines has said no. Clearing the log leaves only what
    // the offer and the end add.
    log.clear();
    // Having declined once does not bar it from an offer: it is asked again, says no again and
    // gets no end.
    EXPECT_FALSE(dispatcher()->offerActiveTouch(declines));
    touch(Phase::Ended);
    EXPECT_EQ(log, (std::vector<std::string>{"declines:began", "late:ended", "below:ended"}));
}

TEST_F(InputTest, DisabledListenerIsNotAskedAndDoesNotSwallow) {
    record(scene, "low");
    // It would both claim and swallow if it were asked, so low hearing the tap shows that it was
    // not.
    auto* top = record(child(scene), "top", true, true);
    top->setEnabled(false);
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"low:began", "low:ended"}));
}

TEST_F(InputTest, SecondFingerIsIgnoredWhileOneIsDown) {
    record(scene, "s");
    touch(Phase::Began, {10, 10}, 0);
    // The second finger differs only by its id. Its move and end must not be taken for the first
    // finger's: the log below has no move and just one end.
    touch(Phase::Began, {50, 50}, 1);
    touch(Phase::Moved, {60, 60}, 1);
    touch(Phase::Ended, {60, 60}, 1);
    touch(Phase::Ended, {10, 10}, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"s:began", "s:ended"}));
    // Once the first finger is up, another one is taken.
    touch(Phase::Began, {50, 50}, 1);
    touch(Phase::Ended, {50, 50}, 1);
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(InputTest, NodeRemovedInItsOwnHandlerGetsNothingMore) {
    struct Case {
        bool removeOnBegan;  // else on ended
        std::vector<std::string> expected;
    } cases[] = {
        // It claimed and swallowed before going: low never began, so it
        // gets no moves either.
        {true, {"self:began"}},
        {false, {"self:began", "low:began", "self:moved", "low:moved", "self:ended", "low:ended"}},
    };
    for (const Case& c : cases) {
        log.clear();
        Node* low = child(scene);
        Node* self = child(scene);
        record(low, "low");
        auto* l = EventListenerTouchOneByOne::create();
        // Swallows only in the case where it removes itself at once, to show that its claim still
        // holds low back after it has gone.
        l->setSwallowTouches(c.removeOnBegan);
        // The handler belongs to a listener of the very node it removes, so the dispatcher has to
        // survive the listener leaving in the middle of the call.
        l->onTouchBegan = [&, self](Touch*, Event*) {
            log.push_back("self:began");
            if (c.removeOnBegan) self->removeFromParent();
            return true;
        };
        l->onTouchMoved = [&](Touch*, Event*) { log.push_back("self:moved"); };
        l->onTouchEnded = [&, self](Touch*, Event*) {
            log.push_back("self:ended");
            self->removeFromParent();
        };
        dispatcher()->addEventListenerWithSceneGraphPriority(l, self);
        touch(Phase::Began);
        touch(Phase::Moved);
        touch(Phase::Ended);
        EXPECT_EQ(log, c.expected) << c.removeOnBegan;
        Director::getInstance()->mainLoop(1.0f / 60);  // frees the removed node
        // Once the node is freed, this tap must reach low alone and no remains of the removed
        // listener.
        log.clear();
        tap();
        EXPECT_EQ(log, (std::vector<std::string>{"low:began", "low:ended"}));
        low->removeFromParent();
    }
}

TEST_F(InputTest, ListenerRemovedByAnEarlierHandlerIsNotAsked) {
    Node* low = child(scene);
    Node* top = child(scene);
    record(low, "low");
    // It declines and does not swallow, so only the removal of low can keep low from being asked.
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("top:began");
        low->removeFromParent();
        return false;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, top);
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"top:began"}));
}

TEST_F(InputTest, NodesOutsideTheRunningSceneGetNothing) {
    Scene* other = Scene::create();
    record(child(other), "other");  // a scene that is not running
    // This node was never added to any scene.
    record(Node::create(), "orphan");
    Node* gone = child(scene);
    record(gone, "gone");
    // false skips the cleanup, so the listener is still registered and only the node's place
    // outside the scene keeps it quiet.
    gone->removeFromParentAndCleanup(false);  // listener kept, node detached
    tap();
    EXPECT_TRUE(log.empty());
}

TEST_F(InputTest, ReplacedSceneListenersDie) {
    record(scene, "old");
    Scene* next = Scene::create();
    record(next, "new");
    Director::getInstance()->replaceScene(next);
    // So the old scene must still get this tap, and the new one must hear nothing yet.
    tap();  // the replacement waits for the next frame
    Director::getInstance()->mainLoop(1.0f / 60);
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"old:began", "old:ended", "new:began", "new:ended"}));
}

TEST_F(InputTest, KeyListenerGetsTheBackKeyOnRelease) {
    std::vector<int> released, pressed;
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [&](KeyCode k, Event*) { released.push_back(static_cast<int>(k)); };
    keys->onKeyPressed = [&](KeyCode k, Event*) { pressed.push_back(static_cast<int>(k)); };
    dispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
    // true is the press and false the release; each must reach its own handler once.
    dispatcher()->dispatchKey(KeyCode::KEY_BACK, true);
    dispatcher()->dispatchKey(KeyCode::KEY_BACK, false);
    // Pins the number behind KEY_BACK as well: it has to stay 6.
    EXPECT_EQ(released, std::vector<int>{6});
    EXPECT_EQ(pressed, std::vector<int>{6});
    keys->setEnabled(false);
    // A disabled key listener hears nothing, so the count stays at the one release from before.
    dispatcher()->dispatchKey(KeyCode::KEY_BACK, false);
    EXPECT_EQ(released.size(), 1u);
}

}  // namespace
