// Level 3 (SpaView): the looping shower sound, which no script can hear stop.
// The level is played by touches on a 1300 x 768 frame (design units are
// pixels) with the placeholder asset pack, whose sizes are the hit areas.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Director.h"
#include "engine/core/Sprite.h"
#include "engine/input/EventDispatcher.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/FileUtils.h"
#include "game/mother/SpaView.h"
#include "game/shell/Globals.h"

using namespace eng;

namespace {

using Phase = EventDispatcher::TouchPhase;

constexpr Vec2 shampooThumb{1036, 181};
constexpr Vec2 showerThumb{1020, 192};
// Where the arrow rests for the shampoo and the first rinse, inside the foam.
constexpr Vec2 underTheArrow{654, 476};

class SpaViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::instance().setSearchPaths({CRADLE_ASSET_DIR});
        Director* director = Director::getInstance();
        director->setFrameSize(1300, 768);
        director->setDesignResolutionSize(1300, 768, ResolutionPolicy::FIXED_HEIGHT);
        resetGlobals();
        WhichLevel = 3;
        director->runWithScene(SpaView::createScene());
        frames(1);
        audio().takeRecord();
    }
    void TearDown() override { Director::getInstance()->end(); }

    static AudioEngine& audio() { return AudioEngine::instance(); }

    static void frames(int count) {
        for (int i = 0; i < count; ++i) Director::getInstance()->mainLoop(1.0f / 60);
    }
    static void wait(float seconds) { frames(static_cast<int>(seconds * 60 + 0.5f)); }
    static void touch(Phase phase, Vec2 world) {
        Director* director = Director::getInstance();
        director->getEventDispatcher()->dispatchTouch(phase, 0, director->convertToUI(world));
        frames(1);
    }
    // `count` move events over `point`, the finger already down.
    static void rub(Vec2 point, int count) {
        for (int i = 0; i < count; ++i) touch(Phase::Moved, point + Vec2{i % 2 == 0 ? -8.0f : 8.0f, 0});
    }

    static Sprite* findSprite(Node* node, const std::string& image) {
        if (auto* sprite = dynamic_cast<Sprite*>(node); sprite && sprite->getResourceName() == image) return sprite;
        for (Node* child : node->getChildren())
            if (Sprite* found = findSprite(child, image)) return found;
        return nullptr;
    }
    static Sprite* foam() { return findSprite(Director::getInstance()->getRunningScene(), "Spa_ShampooD.png"); }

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
