// A hand that shows answers a tap at its fingertip within a frame: it never
// shows while its screen still ignores touches (a popup opening, a hold
// after a step), wherever the screen's own timing would have shown it.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Sprite.h"
#include "game/baby/Baby_Eating.h"
#include "game/mother/MommyCleaning.h"
#include "game/mother/Mommy_Born.h"
#include "game/mother/Sandwitch_Popup.h"
#include "game/toolkit/ActivityFrame.h"
#include "game/toolkit/HintAnimation.h"
#include "game/toolkit/Nudge.h"
#include "tests/game/GameSceneTest.h"

using namespace eng;

namespace {

bool insideANudge(const Node* node) {
    for (; node; node = node->getParent())
        if (dynamic_cast<const Nudge*>(node)) return true;
    return false;
}

// The fingertip of the first tap hand a screen shows of its own (the nudge
// goes at any touch, so it says nothing of the screen).
std::optional<Vec2> screensHand(const Node* node) {
    if (auto* hint = dynamic_cast<const HintAnimation*>(node)) {
        if (!insideANudge(hint) && hint->isVisible() && hint->isTapHandShowing())
            return hint->convertToWorldSpace(hint->tapHandPoint());
        return std::nullopt;
    }
    for (const Node* child : node->getChildren())
        if (std::optional<Vec2> at = screensHand(child)) return at;
    return std::nullopt;
}

std::vector<Sprite*> spritesShowing(const std::string& image, Node* node) {
    std::vector<Sprite*> found;
    if (auto* sprite = dynamic_cast<Sprite*>(node); sprite && sprite->getResourceName() == image)
        found.push_back(sprite);
    for (Node* child : node->getChildren()) {
        std::vector<Sprite*> below = spritesShowing(image, child);
        found.insert(found.end(), below.begin(), below.end());
    }
    return found;
}

class HandAnswersTest : public GameSceneTest {
protected:
    // Level 5 up to its x-ray: the stethoscope rests on the belly (its end
    // rides 360 right of the finger), then the x-ray tool (riding 100 above
    // the finger) goes onto its arrow and the x-ray opens.
    static void openTheXray() {
        WhichLevel = 5;
        start(Mommy_Born::createScene());
        wait(2.1f);
        drag({1050, 90}, {581.45f, 311.75f}, 4);
        wait(7);
        drag({1050, 90}, {637, 24}, 4);
    }
    // Level 4's wound popup, opened straight away.
    static void openTheWoundPopup() {
        WhichLevel = 4;
        start(MommyCleaning::createScene());
        dynamic_cast<MommyCleaning*>(running()->getChildren().front())->ToolsEntry(MommyCleaning::WoundCarePopup);
        wait(0.7f);
    }
    // The tweezers grip 25 left of and 85 above the finger.
    static void pullAThorn(int thorn) {
        Vec2 at = spritesShowing("MCleaning_Popup_thorn.png", running())[size_t(thorn)]->getPosition();
        drag({588, 176}, at + Vec2{25, -85}, 4);
    }
};

TEST_F(HandAnswersTest, AHandShowsOnlyWhereATapAtItsFingertipIsTaken) {
    struct Case {
        const char* moment;
        std::function<void()> reach;
    } cases[] = {
        {"the sandwich popup opening",
         [] {
             Scene* scene = Scene::create();
             scene->addChild(createLayer<Sandwitch_Popup>());
             start(scene);
         }},
        {"the x-ray opening", [] { openTheXray(); }},
        {"the x-ray's next point",
         [] {
             openTheXray();
             wait(3.1f);
             tap({575.16f, 61.73f});
         }},
        {"after a thorn",
         [] {
             openTheWoundPopup();
             pullAThorn(0);
         }},
        {"after a band-aid",
         [] {
             openTheWoundPopup();
             for (int thorn = 0; thorn < 3; ++thorn) {
                 pullAThorn(thorn);
                 wait(2.1f);
             }
             drag({692, 176}, spritesShowing("MCleaning_Popup_blood.png", running())[0]->getPosition(), 4);
         }},
        {"level 7's first food",
         [] {
             WhichLevel = 7;
             start(Baby_Eating::createScene());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moment);
        SetUp();
        c.reach();
        // The first hand that shows after the act.
        std::optional<Vec2> hand;
        for (int i = 0; i < 600 && !(hand = screensHand(running())); ++i) frames(1);
        ASSERT_TRUE(hand.has_value());
        audio().takeRecord();
        touch(Phase::Began, *hand);
        // Taken: the screen says so with a sound or puts its hand away.
        bool answered = !effects().empty() || !screensHand(running()) || *screensHand(running()) != *hand;
        EXPECT_TRUE(answered) << "the hand at " << hand->x << " " << hand->y << " showed, the tap did nothing";
        touch(Phase::Ended, *hand);
        TearDown();
    }
}

// A finger pressed while the screen ignores touches, and resting there
// still, begins its touch as the touches come: held through the sandwich
// popup's first 2 s on its first button, or through the wound popup's hold
// after a thorn on the tweezers, it takes them then and not before.
TEST_F(HandAnswersTest, AFingerRestingThroughAHoldIsTakenWhenTouchesCome) {
    struct Case {
        const char* moment;
        std::function<void()> reach;
        Vec2 press;
    } cases[] = {
        {"the sandwich popup opening",
         [] {
             Scene* scene = Scene::create();
             scene->addChild(createLayer<Sandwitch_Popup>());
             start(scene);
             wait(1);
         },
         {420, 90.48f}},
        {"the wound popup after a thorn",
         [] {
             openTheWoundPopup();
             pullAThorn(0);
             wait(0.3f);
         },
         {588, 176}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moment);
        SetUp();
        c.reach();
        audio().takeRecord();
        touch(Phase::Began, c.press);
        // Not yet: the screen still ignores touches.
        EXPECT_TRUE(effects().empty());
        bool taken = false;
        for (int i = 0; i < 240 && !taken; ++i) {
            frames(1);
            taken = !effects().empty();
        }
        EXPECT_TRUE(taken) << "the resting finger was never taken";
        touch(Phase::Ended, c.press);
        TearDown();
    }
}

}  // namespace
