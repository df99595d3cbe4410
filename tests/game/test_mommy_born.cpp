// Level 5 (Mommy_Born): what no script can see: the heartbeat's and the
// clock's loops stopping, the towel on a gel patch set up at a given opacity
// (and the hint that shows it again, never a used tool parked off screen),
// and the hand caught again as it slides away.
#include <gtest/gtest.h>

#include "engine/core/Sprite.h"
#include "game/mother/Mommy_Born.h"
#include "game/toolkit/HintAnimation.h"
#include "tests/game/GameSceneTest.h"

using namespace eng;

namespace {

constexpr Vec2 toolSlot{1050, 90};
constexpr Vec2 towelSlot{1050, 190};
constexpr Vec2 gel{643.15f, 140.8f};
// The stethoscope rides 360 right of the finger: here its end is on the belly.
constexpr Vec2 underTheStethoscopeArrow{581.45f, 311.75f};

class MommyBornTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        WhichLevel = 5;
        start(Mommy_Born::createScene());
        wait(2.1f);  // touches start 2 s in
        audio().takeRecord();
    }

    // The level's own hint layer (the first under the scene's layer).
    static const HintAnimation* levelHint() {
        for (const Node* child : running()->getChildren().front()->getChildren())
            if (auto* hint = dynamic_cast<const HintAnimation*>(child)) return hint;
        return nullptr;
    }

    // The id of `file` started since the last look, or 0.
    static unsigned newEffect(const std::string& file) {
        unsigned id = 0;
        for (const SoundEvent& e : audio().takeRecord())
            if (e.kind == SoundEvent::Effect && e.file == file) id = e.id;
        return id;
    }
};

TEST_F(MommyBornTest, HeartbeatLoopsWhileTheMonitorBeatsThenStops) {
    touch(Phase::Began, toolSlot);
    touch(Phase::Moved, underTheStethoscopeArrow);
    unsigned heartbeat = newEffect("steotscope_heart_beat.mp3");
    ASSERT_NE(heartbeat, 0u);
    touch(Phase::Ended, underTheStethoscopeArrow);

    wait(4.0f);  // 1 s, then eight beats of two pictures at 0.2 s
    EXPECT_TRUE(audio().isEffectPlaying(heartbeat));
    wait(0.3f);
    EXPECT_FALSE(audio().isEffectPlaying(heartbeat));
}

// After the cuff, the clock ticks while its hand goes round once, then stops.
// The fixture skips the steps before: the cuff waits in its slot.
TEST_F(MommyBornTest, ClockTicksOnlyWhileItsHandTurns) {
    findSprite("MB_PanelTool1.png")->setPosition(2050, 90);
    findSprite("MB_PanelTool8.png")->setPosition(toolSlot);
    constexpr Vec2 cuffUnderItsArrow{532.33f, 147.43f};  // the cuff rides 100 above the finger
    touch(Phase::Began, toolSlot);
    touch(Phase::Moved, cuffUnderItsArrow);
    touch(Phase::Ended, cuffUnderItsArrow);
    ASSERT_NE(newEffect("blood_pressure_pumping.mp3"), 0u);

    wait(4.6f);  // 0.3 s, the bar fills in 3 s, 1 s, the dark comes in 0.2 s
    unsigned ticking = newEffect("timer.mp3");
    ASSERT_NE(ticking, 0u);
    wait(4.8f);
    EXPECT_TRUE(audio().isEffectPlaying(ticking));
    wait(0.4f);
    EXPECT_FALSE(audio().isEffectPlaying(ticking));
}

// The towel wipes one unit of gel per move event over it and is done at 20
// or less; a gel patch already wiped away (opacity 0) is not wiped again.
// The fixture skips the steps before: the gel is grown and the towel waits
// in its slot.
TEST_F(MommyBornTest, TowelWipesTheGelOnlyWhileThereIsGel) {
    struct Case {
        const char* label;
        uint8_t gelBefore;
        int moves;
        uint8_t gelAfter;
        bool done;
    };
    const Case cases[] = {
        {"each move over the gel wipes one unit", 255, 30, 225, false},
        {"one above the end", 22, 1, 21, false},
        {"21 to 20 finishes and clears the gel", 21, 1, 0, true},
        {"no gel left: nothing happens", 0, 30, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        start(Mommy_Born::createScene());
        wait(2.1f);
        Sprite* cream = findSprite("MB_Cream1.png");
        Sprite* towel = findSprite("MB_PanelTool5.png");
        ASSERT_NE(cream, nullptr);
        ASSERT_NE(towel, nullptr);
        cream->setScale(1);
        cream->setOpacity(c.gelBefore);
        towel->setPosition(towelSlot);
        // The stethoscope, used, waits parked off screen at full opacity.
        Sprite* stethoscope = findSprite("MB_PanelTool1.png");
        ASSERT_NE(stethoscope, nullptr);
        stethoscope->setPosition(2050, 90);

        touch(Phase::Began, towelSlot);
        touch(Phase::Moved, {800, 150});
        audio().takeRecord();
        rub(gel, c.moves);
        bool wiped = newEffect("towel RUB.mp3") != 0;
        touch(Phase::Ended, gel);
        EXPECT_EQ(cream->getOpacity(), c.gelAfter);
        EXPECT_EQ(wiped, c.gelBefore != 0);

        wait(1.0f);
        if (c.done) {
            EXPECT_EQ(towel->getPosition().x, 2050) << "the towel leaves the panel";
        } else {
            EXPECT_EQ(towel->getPosition().x, towelSlot.x) << "the towel waits to be taken again";
            EXPECT_EQ(towel->getOpacity(), 255);
            // The hand shows the towel again, not the tool parked off screen.
            const HintAnimation* hint = levelHint();
            ASSERT_NE(hint, nullptr);
            EXPECT_TRUE(hint->isTapHandShowing());
            EXPECT_EQ(hint->tapHandPoint(), towelSlot);
        }
    }
}

// Once the gel is rubbed in, the hand slides away; a finger that catches it
// on its way must not start a fifth rub step.
TEST_F(MommyBornTest, HandThatRubbedTheGelInCannotBeTakenAgain) {
    Sprite* cream = findSprite("MB_Cream1.png");
    Sprite* hand = findSprite("MB_hand_2.png");
    ASSERT_NE(cream, nullptr);
    ASSERT_NE(hand, nullptr);
    findSprite("MB_PanelTool1.png")->setPosition(2050, 90);
    cream->setScale(1);
    cream->setTag(3);  // one rub step left
    hand->setPosition(toolSlot);

    touch(Phase::Began, toolSlot);
    touch(Phase::Moved, gel);
    touch(Phase::Ended, gel);
    ASSERT_EQ(cream->getTag(), 4);

    frames(2);
    Vec2 leaving = hand->getPosition();
    touch(Phase::Began, leaving);
    for (int i = 0; i < 90; ++i) touch(Phase::Moved, gel + Vec2{i % 2 == 0 ? -8.0f : 8.0f, 0});
    touch(Phase::Ended, gel);
    EXPECT_EQ(cream->getTag(), 4);
    EXPECT_EQ(cream->getResourceName(), "MB_Cream4.png");
    EXPECT_GT(hand->getPositionX(), 1300) << "the hand has gone";
}

}  // namespace
