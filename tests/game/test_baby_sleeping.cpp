// Level 9 (BabySleeping) and its popups, played by touches on a 1300 x 768
// frame: what a released tool does, the two milk smears that fade together,
// the milk bar, the hidden Done button, and hand-backs that come twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Sprite.h"
#include "engine/widgets/ProgressTimer.h"
#include "game/baby/BabySleeping.h"
#include "game/baby/BsleepPopup1.h"
#include "game/baby/BsleepPopup2.h"
#include "game/toolkit/HintAnimation.h"
#include "tests/game/GameSceneTest.h"

using namespace eng;

namespace {

constexpr Vec2 toolSlot{1050, 200};
// Where the finger goes so that a tool riding 100 above it covers the face.
constexpr Vec2 belowTheFace{621, 327};
// Popups sit lower than the scene: the milk and sheet popups by 50, the
// pacifier popup by 80.
constexpr float milkPopupY = -50;
constexpr float pacifierPopupY = -80;
constexpr float sheetPopupY = -50;

class BabySleepingTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        WhichLevel = 9;
        start(BabySleeping::createScene());
    }

    static BabySleeping* level() { return dynamic_cast<BabySleeping*>(running()->getChildren().front()); }
    static HintAnimation* sceneHint() {
        for (Node* child : level()->getChildren())
            if (auto* hint = dynamic_cast<HintAnimation*>(child)) return hint;
        return nullptr;
    }
    static Node* openPopup() { return level()->getChildByTag(100); }

    // Every sprite showing `image`, in tree order.
    static std::vector<Sprite*> spritesShowing(const std::string& image, Node* node = nullptr) {
        std::vector<Sprite*> found;
        if (!node) node = running();
        if (auto* sprite = dynamic_cast<Sprite*>(node); sprite && sprite->getResourceName() == image)
            found.push_back(sprite);
        for (Node* child : node->getChildren())
            for (Sprite* s : spritesShowing(image, child)) found.push_back(s);
        return found;
    }
    static long countOf(const std::vector<std::string>& files, const std::string& file) {
        return std::count(files.begin(), files.end(), file);
    }

    // --- The level played up to each step, as a child following the hints.

    static void dragTo(Vec2 from, Vec2 to) {
        touch(Phase::Began, from);
        for (int i = 1; i <= 3; ++i) touch(Phase::Moved, from + (to - from) * (i / 3.0f));
    }
    // Three scoops from the box into the bottle; ends when the bottle waits
    // at its slot.
    static void makeBottle() {
        wait(5.6f);  // the wish, then the popup's own 2 s
        for (int scoop = 1; scoop <= 3; ++scoop) {
            dragTo({918, 403 + milkPopupY}, {719.1f, 453.49f + milkPopupY});
            dragTo({719.1f, 453.49f + milkPopupY}, {592, 431 + milkPopupY});
            touch(Phase::Ended, {592, 431 + milkPopupY});
            wait(scoop < 3 ? 3.1f : 7.7f);
        }
    }
    static void giveMilk() {
        dragTo(toolSlot, belowTheFace);
        touch(Phase::Ended, belowTheFace);
        wait(6.6f);  // the baby drinks; the tissue comes
    }
    static void wipeMilk() {
        dragTo(toolSlot, belowTheFace);
        rub(belowTheFace, 150);
        touch(Phase::Ended, belowTheFace);
        wait(7.6f);  // the pacifier popup opens and takes touches
    }
    static void choose(int k, float popupY) { tap({460.92f + 90 * (k - 1), 179 + popupY}); }
    static void tapDone(float popupY) { tap({991.61f, 617.62f + popupY}); }
    static void choosePacifier(int k) {
        choose(k, pacifierPopupY);
        tapDone(pacifierPopupY);
        wait(5.7f);  // in the mouth; the bed sheet comes
    }
    static void spreadSheet(int k) {
        tap(toolSlot);
        wait(4.8f);
        choose(k, sheetPopupY);
        tapDone(sheetPopupY);
        wait(6.7f);  // the pattern shows; the kiss comes
    }
    // Plays on until `tool` waits at its slot with its tapping hand.
    static void playUpTo(BabySleeping::Tool tool) {
        makeBottle();
        if (tool == BabySleeping::MilkBottle) return;
        giveMilk();
        if (tool == BabySleeping::Tissue) return;
        wipeMilk();
        choosePacifier(3);
        spreadSheet(2);
    }
};

// --- A released tool ------------------------------------------------------

struct ReleaseCase {
    const char* name;
    BabySleeping::Tool tool;
    const char* dragged;  // the picture of the dragged copy, listed after the waiting one
};

void PrintTo(const ReleaseCase& c, std::ostream* os) { *os << c.name; }

class ReleasedToolTest : public BabySleepingTest, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(ReleasedToolTest, GoesBackToItsSlotAndItsHandReturns0_4sLater) {
    playUpTo(GetParam().tool);
    ASSERT_TRUE(sceneHint()->isTapHandShowing());
    dragTo(toolSlot, {300, 550});
    touch(Phase::Ended, {300, 550});
    EXPECT_FALSE(sceneHint()->isTapHandShowing());

    wait(0.1f);  // back at the slot, then parked
    EXPECT_EQ(spritesShowing(GetParam().dragged).back()->getPosition(), Vec2(100000, 100000));
    wait(0.35f);
    EXPECT_FALSE(sceneHint()->isTapHandShowing());
    wait(0.1f);
    ASSERT_TRUE(sceneHint()->isTapHandShowing());
    EXPECT_EQ(sceneHint()->tapHandPoint(), toolSlot);
}

INSTANTIATE_TEST_SUITE_P(EachDraggedTool, ReleasedToolTest,
                         ::testing::Values(ReleaseCase{"Bottle", BabySleeping::MilkBottle, "BS_UseItem1.png"},
                                           ReleaseCase{"Tissue", BabySleeping::Tissue, "BE_UseTissue.png"},
                                           ReleaseCase{"Kiss", BabySleeping::Kiss, "BS_PanelItem5.png"}),
                         [](const ::testing::TestParamInfo<ReleaseCase>& release) { return std::string(release.param.name); });

// --- The milk -------------------------------------------------------------

// The bar fills 35 % a scoop; the third scoop asks for 105 % and shows full.
TEST_F(BabySleepingTest, TheMilkBarFillsAScoopAtATimeAndStopsAtFull) {
    wait(5.6f);
    auto* popup = dynamic_cast<BsleepPopup1*>(openPopup());
    ASSERT_NE(popup, nullptr);
    Sprite* jar = findSprite("BE_OtsBack.png", popup);
    auto* bar = dynamic_cast<ProgressTimer*>(jar->getChildren().front());
    ASSERT_NE(bar, nullptr);
    const float filled[3] = {35, 70, 100};
    for (int scoop = 0; scoop < 3; ++scoop) {
        dragTo({918, 403 + milkPopupY}, {719.1f, 453.49f + milkPopupY});
        dragTo({719.1f, 453.49f + milkPopupY}, {592, 431 + milkPopupY});
        touch(Phase::Ended, {592, 431 + milkPopupY});
        wait(3.1f);
        EXPECT_FLOAT_EQ(bar->getPercentage(), filled[scoop]) << "scoop " << scoop + 1;
    }
}

// Rubbing only the left smear fades the right one with it, and the step
// ends the moment the rubbed one falls below 21.
TEST_F(BabySleepingTest, RubbingOneSmearFadesBoth) {
    playUpTo(BabySleeping::Tissue);
    Sprite* left = findSprite("BS_MouthDust1.png");
    Sprite* right = findSprite("BS_MouthDust2.png");
    ASSERT_EQ(left->getOpacity(), 255);
    // The tissue (90 wide) rides 100 above the finger: at x 550 it covers
    // only the left smear.
    const Vec2 leftOnly{550, 275};
    dragTo(toolSlot, leftOnly);
    Sprite* tissue = spritesShowing("BE_UseTissue.png").back();
    ASSERT_TRUE(tissue->getBoundingBox().intersectsRect(left->getBoundingBox()));
    ASSERT_FALSE(tissue->getBoundingBox().intersectsRect(right->getBoundingBox()));

    int before = left->getOpacity();
    rub(leftOnly, 100);
    EXPECT_EQ(left->getOpacity(), before - 100);
    EXPECT_EQ(right->getOpacity(), left->getOpacity());

    rub(leftOnly, left->getOpacity() - 21);
    EXPECT_EQ(left->getOpacity(), 21);
    EXPECT_EQ(left->getTag(), -1);
    effects();
    rub(leftOnly, 1);
    EXPECT_EQ(left->getOpacity(), 0);
    EXPECT_EQ(right->getOpacity(), 0);
    EXPECT_EQ(left->getTag(), 1);
    EXPECT_EQ(right->getTag(), 1);
    EXPECT_EQ(countOf(effects(), "PARTICLE.mp3"), 1);
}

// The lamp, once tapped, darkens the room once and never reacts again.
TEST_F(BabySleepingTest, TheLampIsTappedOnlyOnce) {
    playUpTo(BabySleeping::Kiss);
    dragTo(toolSlot, {622, 321});
    touch(Phase::Ended, {622, 321});
    wait(3.1f);  // the kiss, then the lamp drops
    ASSERT_EQ(sceneHint()->tapHandPoint(), Vec2(307.29f, 415.2f));
    auto darkLayers = [] {
        long n = 0;
        for (Node* child : level()->getChildren()) n += dynamic_cast<LayerColor*>(child) != nullptr;
        return n;
    };
    tap({307.29f, 415.2f});
    EXPECT_EQ(findSprite("BS_PanelItem6.png")->getOpacity(), 254);
    EXPECT_EQ(darkLayers(), 1);
    wait(3.1f);
    effects();
    tap({307.29f, 415.2f});
    EXPECT_EQ(countOf(effects(), "TapSound.mp3"), 0);
    EXPECT_EQ(darkLayers(), 1);
}

// --- The choice popups ----------------------------------------------------

// Done is invisible, and a tap on it does nothing, until a thumbnail is
// chosen; the last thumbnail chosen is the pacifier the baby gets.
TEST_F(BabySleepingTest, DoneWaitsForAChoiceAndTheLastChoiceCounts) {
    playUpTo(BabySleeping::Tissue);
    wipeMilk();
    auto* popup = dynamic_cast<BsleepPopup2*>(openPopup());
    ASSERT_NE(popup, nullptr);
    Sprite* done = findSprite("Done_btn.png", popup);
    EXPECT_EQ(done->getOpacity(), 0);
    effects();
    tapDone(pacifierPopupY);
    wait(1.0f);
    EXPECT_TRUE(effects().empty());
    ASSERT_EQ(openPopup(), popup);

    choose(2, pacifierPopupY);
    EXPECT_EQ(done->getOpacity(), 255);
    wait(0.5f);  // the thumbnail's press
    choose(4, pacifierPopupY);
    tapDone(pacifierPopupY);
    wait(2.6f);
    EXPECT_EQ(openPopup(), nullptr);
    Sprite* pacifier = findSprite("BS_P2_UseItem4.png");
    ASSERT_NE(pacifier, nullptr);
    EXPECT_EQ(pacifier->getPosition(), Vec2(624.82f, 375.6f));
}

// A popup hands back once; a second hand-back, while the popup is still
// closing or after it has gone, changes nothing.
TEST_F(BabySleepingTest, ASecondHandBackDoesNothing) {
    playUpTo(BabySleeping::Tissue);
    wipeMilk();
    choose(3, pacifierPopupY);
    tapDone(pacifierPopupY);
    effects();
    wait(0.55f);  // handed back: the popup is closing
    ASSERT_NE(openPopup(), nullptr);
    level()->showPacifir(3);
    level()->showPanelItem(BabySleeping::Pacifier);
    wait(0.6f);
    ASSERT_EQ(openPopup(), nullptr);
    level()->showPacifir(3);
    level()->showPanelItem(BabySleeping::Pacifier);
    level()->ShowBedSheet(2);
    wait(2.5f);
    std::vector<std::string> played = effects();
    EXPECT_EQ(countOf(played, "pop_up_close.mp3"), 1);
    EXPECT_EQ(countOf(played, "PARTICLE.mp3"), 1);  // the pacifier goes in once
    EXPECT_EQ(findSprite("BS_P3_UseItem2.png"), nullptr);
}

}  // namespace
