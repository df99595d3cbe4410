// Level 3 (SpaView): the looping shower sound, which no script can hear stop.
#include <gtest/gtest.h>

#include "game/mother/SpaView.h"
#include "tests/game/GameSceneTest.h"

using namespace eng;

namespace {

constexpr Vec2 shampooThumb{1036, 181};
constexpr Vec2 showerThumb{1020, 192};
// Where the arrow rests for the shampoo and the first rinse, inside the foam.
constexpr Vec2 underTheArrow{654, 476};

class SpaViewTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        WhichLevel = 3;
        start(SpaView::createScene());
    }

    static Sprite* foam() { return findSprite("Spa_ShampooD.png"); }

    // The id of the shower sound started since the last look, or 0.
    static unsigned newShowerSound() {
        unsigned id = 0;
        for (const SoundEvent& e : audio().takeRecord())
            if (e.kind == SoundEvent::Effect && e.file == "shower.mp3") id = e.id;
        return id;
    }

    static void finishShampoo() {
        wait(1.2f);  // the start hold
        touch(Phase::Began, shampooThumb);
        touch(Phase::Moved, underTheArrow);
        rub(underTheArrow, 240);
        touch(Phase::Ended, underTheArrow);
        wait(4.0f);  // the hold after the step and the plate change
        audio().takeRecord();
    }
};

TEST_F(SpaViewTest, ShowerSoundStopsWhenLetGoAndWhenTheRinseIsDone) {
    finishShampoo();
    ASSERT_NE(foam(), nullptr);
    ASSERT_EQ(foam()->getOpacity(), 255);

    touch(Phase::Began, showerThumb);
    unsigned firstSound = newShowerSound();
    ASSERT_NE(firstSound, 0u);
    EXPECT_TRUE(audio().isEffectPlaying(firstSound));
    touch(Phase::Moved, underTheArrow);
    rub(underTheArrow, 99);
    touch(Phase::Ended, underTheArrow);
    EXPECT_FALSE(audio().isEffectPlaying(firstSound));
    EXPECT_EQ(foam()->getOpacity(), 255 - 100);

    touch(Phase::Began, showerThumb);
    unsigned secondSound = newShowerSound();
    ASSERT_NE(secondSound, 0u);
    EXPECT_NE(secondSound, firstSound);
    EXPECT_TRUE(audio().isEffectPlaying(secondSound));
    touch(Phase::Moved, underTheArrow);
    rub(underTheArrow, 140);  // 241 counted in all: the foam is down to 14, and gone
    EXPECT_EQ(foam()->getOpacity(), 0);
    EXPECT_FALSE(audio().isEffectPlaying(secondSound));
    touch(Phase::Ended, underTheArrow);
}

}  // namespace
