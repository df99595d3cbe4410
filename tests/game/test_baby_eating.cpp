// Level 7 (Baby_Eating) and its two making popups, played by touches on a
// 1300 x 768 frame: what the end-to-end scripts cannot see or do not reach
// (releases away from the target, repeated feedings, tools that must not
// react yet, hand-backs that come twice).
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Texture2D.h"
#include "engine/widgets/ParticleSystem.h"
#include "engine/widgets/SkeletonAnimation.h"
#include "game/baby/BabyEat_LiquidMaking.h"
#include "game/baby/BabyEat_OtsMaking.h"
#include "game/baby/Baby_Eating.h"
#include "game/toolkit/Helpers.h"
#include "game/toolkit/HintAnimation.h"
#include "tests/game/GameSceneTest.h"

using namespace eng;

namespace {

// Every node under `node` (the running scene by default) showing `resource`,
// in tree order.
template <class T = Sprite>
std::vector<T*> allShowing(const std::string& resource, Node* node) {
    std::vector<T*> found;
    if (auto* t = dynamic_cast<T*>(node); t && node->getResourceName() == resource) found.push_back(t);
    for (Node* child : node->getChildren()) {
        std::vector<T*> below = allShowing<T>(resource, child);
        found.insert(found.end(), below.begin(), below.end());
    }
    return found;
}

template <class T>
T* firstChildOf(Node* node) {
    for (Node* child : node->getChildren())
        if (auto* t = dynamic_cast<T*>(child)) return t;
    return nullptr;
}

long count(const std::vector<std::string>& files, const std::string& file) {
    return std::count(files.begin(), files.end(), file);
}

// --- The feeding scene ------------------------------------------------------

// Where the tools wait, and where the finger goes so that what it holds
// (100 above it) reaches the mouth.
constexpr Vec2 kSlot{1050, 200};
constexpr Vec2 kFingerAtMouth{629, 277};
constexpr Vec2 kAway{300, 600};

class BabyEatingTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        WhichLevel = 7;
        start(Baby_Eating::createScene());
        level = firstChildOf<Baby_Eating>(running());
        ASSERT_NE(level, nullptr);
        hint = firstChildOf<HintAnimation>(level);
        ASSERT_NE(hint, nullptr);
    }

    Sprite* one(const std::string& image, size_t index = 0) {
        std::vector<Sprite*> found = allShowing(image, level);
        return index < found.size() ? found[index] : nullptr;
    }
    // The first food at its slot and the piece the child drags.
    Sprite* firstFood() { return one("BE_PanelItem1.png"); }
    Sprite* firstFoodPiece() { return one("BE_UseItem1.png"); }
    Node* popup() { return level->getChildByTag(100); }
    // The first food has slid in and the tapping hand shows on it.
    static void waitForFirstFood() { wait(4.2f); }

    Baby_Eating* level = nullptr;
    HintAnimation* hint = nullptr;
};

TEST_F(BabyEatingTest, AToolLetGoAwayFromTheMouthGoesBackAndItsHandReturnsLater) {
    for (Phase release : {Phase::Ended, Phase::Cancelled}) {
        SCOPED_TRACE(release == Phase::Ended ? "lifted" : "cancelled");
        if (release == Phase::Ended) waitForFirstFood();
        effects();
        touch(Phase::Began, kSlot);
        EXPECT_TRUE(hint->isArrowShowing());
        touch(Phase::Moved, kAway);
        touch(release, kAway);
        EXPECT_FALSE(hint->isTapHandShowing());
        EXPECT_FALSE(hint->isArrowShowing());

        wait(0.2f);
        EXPECT_EQ(firstFoodPiece()->getPosition(), Vec2(100000, 100000));
        wait(0.2f);  // 0.4 s after the piece got back
        EXPECT_FALSE(hint->isTapHandShowing());
        wait(0.15f);
        ASSERT_TRUE(hint->isTapHandShowing());
        EXPECT_EQ(hint->tapHandPoint(), kSlot);

        // Nothing was eaten: the food still waits, uncounted.
        EXPECT_EQ(firstFoodPiece()->getTag(), -1);
        EXPECT_EQ(firstFood()->getPosition(), kSlot);
        EXPECT_EQ(firstFood()->getOpacity(), 255);
        EXPECT_EQ(count(effects(), "eating.mp3"), 0);
        EXPECT_EQ(popup(), nullptr);
    }
}

TEST_F(BabyEatingTest, TheFirstFoodIsFedFourSeparateTimes) {
    waitForFirstFood();
    for (int feeding = 1; feeding <= 4; ++feeding) {
        SCOPED_TRACE(feeding);
        effects();
        touch(Phase::Began, kSlot);
        touch(Phase::Moved, kFingerAtMouth);
        // Still rubbing at the mouth while the baby eats, and after: one
        // feeding per time the food is taken.
        rub(kFingerAtMouth, 20);
        wait(2.0f);
        rub(kFingerAtMouth, 20);
        touch(Phase::Ended, kFingerAtMouth);
        EXPECT_EQ(firstFoodPiece()->getTag(), feeding - 1);  // counted from -1
        EXPECT_EQ(count(effects(), "eating.mp3"), 1);
        if (feeding < 4) {
            EXPECT_EQ(firstFood()->getPosition(), kSlot);
            EXPECT_EQ(firstFood()->getOpacity(), 255);
            EXPECT_NE(firstFood()->getTag(), 1);
        }
    }
    // The fourth feeding used it up: it leaves, and the oats popup follows.
    EXPECT_EQ(firstFood()->getTag(), 1);
    EXPECT_EQ(firstFood()->getPosition(), kSlot + Vec2(1000, 0));
    wait(3.0f);
    ASSERT_NE(popup(), nullptr);
    EXPECT_NE(dynamic_cast<BabyEat_OtsMaking*>(popup()), nullptr);
}

TEST_F(BabyEatingTest, TheBabyChewsThenIsHappyThenIdlesAgain) {
    SkeletonAnimation* baby = firstChildOf<SkeletonAnimation>(level);
    ASSERT_NE(baby, nullptr);
    EXPECT_EQ(baby->getCurrentAnimationName(1), "Idle");
    waitForFirstFood();
    touch(Phase::Began, kSlot);
    touch(Phase::Moved, kFingerAtMouth);
    EXPECT_EQ(baby->getCurrentAnimationName(1), "Eat");
    wait(1.5f);
    EXPECT_EQ(baby->getCurrentAnimationName(1), "Happy");
    wait(1.0f);
    EXPECT_EQ(baby->getCurrentAnimationName(1), "Idle");
    wait(5.0f);  // and it goes on
    EXPECT_EQ(baby->getCurrentAnimationName(1), "Idle");
    EXPECT_TRUE(baby->getState().isCurrentLooping(1));
}

// The bubble stays empty for the tissue and the water, yet the tool comes
// 3 s later all the same.
TEST_F(BabyEatingTest, EachWishBringsItsToolWithOrWithoutTheBubble) {
    struct Case {
        Baby_Eating::Thinking kind;
        const char* tool;
        bool bubbleShown;
    } cases[] = {
        {Baby_Eating::TissueWish, "BE_TissueBox.png", false},
        {Baby_Eating::WaterWish, "BE_WaterThumb.png", false},
        {Baby_Eating::WaterMelonWish, "BE_PanelWaterMelon.png", true},
    };
    waitForFirstFood();
    Sprite* bubble = one("BE_ThinkingPopup.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        // The tools are made after the bubble, so the last sprite showing the
        // picture is the tool at its slot.
        Sprite* tool = allShowing(c.tool, level).back();
        level->ShowThinkingPopup(c.kind);
        wait(1.0f);
        EXPECT_EQ(bubble->getScale(), c.bubbleShown ? 1.0f : 0.0f);
        wait(2.0f);
        EXPECT_EQ(bubble->getScale(), 0.0f);
        EXPECT_NE(tool->getPosition(), kSlot);
        wait(0.6f);
        EXPECT_EQ(tool->getPosition(), kSlot);
        EXPECT_FALSE(hint->isTapHandShowing());  // the hand waits 1 s for the tool
        wait(0.5f);
        ASSERT_TRUE(hint->isTapHandShowing());
        EXPECT_EQ(hint->tapHandPoint(), kSlot);
    }
}

// A popup hands back once; a second call, while it still closes or once it
// is gone, changes nothing.
struct HandBackCase {
    const char* name;
    bool liquid;
    float secondCallAfter;
};

void PrintTo(const HandBackCase& c, std::ostream* os) { *os << c.name; }

class SecondHandBackTest : public BabyEatingTest, public ::testing::WithParamInterface<HandBackCase> {
protected:
    void handBack(int flavour) {
        if (GetParam().liquid)
            level->ShowLiquid(flavour);
        else
            level->ShowOatsBowl();
    }
};

TEST_P(SecondHandBackTest, DoesNothing) {
    const HandBackCase& c = GetParam();
    wait(3.5f);
    level->ShowThinkingPopup(c.liquid ? Baby_Eating::DrinkWish : Baby_Eating::OatsWish);
    wait(3.1f);
    ASSERT_NE(popup(), nullptr);
    // Touches on the scene below the popup do nothing.
    tap(kSlot);
    EXPECT_FALSE(hint->isArrowShowing());

    effects();
    handBack(2);
    wait(c.secondCallAfter);
    handBack(5);
    wait(3.0f);
    std::vector<std::string> played = effects();
    EXPECT_EQ(count(played, "pop_up_close.mp3"), 1);
    EXPECT_EQ(count(played, "panel_come.mp3"), 1);  // the tool slides in once
    EXPECT_EQ(popup(), nullptr);
    if (c.liquid) {
        EXPECT_EQ(allShowing("BE_LM_PanelLiquid2.png", level).size(), 2u);
        EXPECT_TRUE(allShowing("BE_LM_PanelLiquid5.png", level).empty());
    } else {
        EXPECT_EQ(one("BE_OtsBowl1.png")->getScale(), 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(BabyEating, SecondHandBackTest,
                         ::testing::Values(HandBackCase{"OatsWhileClosing", false, 0.2f},
                                           HandBackCase{"OatsWhenGone", false, 1.5f},
                                           HandBackCase{"LiquidWhileClosing", true, 0.2f},
                                           HandBackCase{"LiquidWhenGone", true, 1.5f}),
                         [](const auto& row) { return std::string(row.param.name); });

// --- The popups, on a scene of their own (their hand-back goes nowhere) ----

template <class Popup>
class PopupTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        Scene* scene = Scene::create();
        popup = createLayer<Popup>();
        scene->addChild(popup);
        start(scene);
        wait(2.1f);  // touches start 2 s after the popup is made
    }
    Sprite* one(const std::string& image) {
        std::vector<Sprite*> found = allShowing(image, popup);
        return found.empty() ? nullptr : found.front();
    }
    Popup* popup = nullptr;
};

// --- Oats -------------------------------------------------------------------

constexpr Vec2 kSpoonHome{918, 403};
constexpr Vec2 kOatsBox{779, 403};
constexpr Vec2 kMixBowl{618, 358};
constexpr Vec2 kJugHome{472, 395};

class OatsTest : public PopupTest<BabyEat_OtsMaking> {
protected:
    Sprite* spoon() { return one("BE_spoon.png"); }
    Sprite* oatsOnSpoon() { return one("BE_Ots_SpoonItem.png"); }
    Sprite* jug() { return one("BE_Ots_Jug1.png"); }

    static void spoonful() {
        touch(Phase::Began, kSpoonHome);
        touch(Phase::Moved, kOatsBox);
        touch(Phase::Moved, kMixBowl);
        touch(Phase::Ended, kMixBowl);
        wait(2.1f);
    }
    // The mixer waits where the spoon did once the three spoonfuls are in.
    static void mix() {
        wait(0.5f);
        touch(Phase::Began, kSpoonHome);
        touch(Phase::Moved, kMixBowl);
        touch(Phase::Ended, kMixBowl);
        wait(3.2f);
    }
    // Whether the jug followed the finger towards the bowl.
    bool tryTheJug() {
        touch(Phase::Began, kJugHome);
        touch(Phase::Moved, {490, 390});
        const bool followed = jug()->getPosition() == Vec2(490, 390);
        touch(Phase::Moved, kMixBowl);
        touch(Phase::Ended, kMixBowl);
        return followed;
    }
};

TEST_F(OatsTest, TheJugPoursOnlyOnceTheOatsAreMixed) {
    struct Stage {
        const char* name;
        int spoonfuls;
        bool mixed;
    } stages[] = {{"fresh", 0, false}, {"three spoonfuls in", 3, false}, {"mixed", 0, true}};
    for (const Stage& stage : stages) {
        SCOPED_TRACE(stage.name);
        for (int k = 0; k < stage.spoonfuls; ++k) spoonful();
        if (stage.mixed) mix();
        effects();
        EXPECT_EQ(tryTheJug(), stage.mixed);
        wait(0.3f);
        std::vector<std::string> played = effects();
        if (!stage.mixed) {
            EXPECT_EQ(jug()->getPosition(), kJugHome);
            EXPECT_EQ(jug()->getTag(), -1);
            EXPECT_EQ(count(played, "water pour.mp3"), 0);
        } else {
            EXPECT_EQ(jug()->getTag(), 2);
            EXPECT_EQ(jug()->getRotation(), 30.0f);  // tipped to the right, over the bowl
            EXPECT_EQ(count(played, "water pour.mp3"), 1);
        }
    }
}

TEST_F(OatsTest, AFullSpoonLetGoAwayKeepsItsOats) {
    effects();
    touch(Phase::Began, kSpoonHome);
    touch(Phase::Moved, kOatsBox);
    touch(Phase::Moved, {300, 650});
    touch(Phase::Ended, {300, 650});
    wait(0.3f);
    EXPECT_EQ(spoon()->getPosition(), kSpoonHome);
    EXPECT_EQ(oatsOnSpoon()->getOpacity(), 255);
    EXPECT_EQ(spoon()->getTag(), 1);  // nothing poured

    // Taken again, it shows the way to the bowl and scoops no more.
    touch(Phase::Began, kSpoonHome);
    HintAnimation* hint = firstChildOf<HintAnimation>(popup);
    ASSERT_TRUE(hint->isArrowShowing());
    EXPECT_EQ(hint->arrowRestPoint(), Vec2(616, 416));
    touch(Phase::Moved, kOatsBox);
    touch(Phase::Moved, kMixBowl);
    EXPECT_EQ(spoon()->getTag(), 2);
    EXPECT_EQ(count(effects(), "common put.mp3"), 1);
}

// After the third spoonful the hold ends while the spoon is still in the bowl
// or on its way out: taken then (the parameter: seconds after the hold), it
// pours no fifth spoonful, nor does it come back onto the mixer's place when
// let go after its exit.
class OatsSpoonDoneTest : public OatsTest, public ::testing::WithParamInterface<float> {};

TEST_P(OatsSpoonDoneTest, AfterTheThirdSpoonfulTheMixerComes) {
    spoonful();
    spoonful();
    touch(Phase::Began, kSpoonHome);
    touch(Phase::Moved, kOatsBox);
    touch(Phase::Moved, kMixBowl);
    touch(Phase::Ended, kMixBowl);
    wait(1.0f + GetParam());
    touch(Phase::Began, spoon()->getPosition());
    touch(Phase::Moved, kOatsBox);
    touch(Phase::Moved, kMixBowl);
    wait(1.5f);  // held past the spoon's exit
    touch(Phase::Ended, kMixBowl);
    wait(0.5f);
    EXPECT_EQ(spoon()->getTag(), 4);
    EXPECT_EQ(spoon()->getPosition(), kSpoonHome + Vec2(1000, 0));
    EXPECT_EQ(one("ME_Machine1.png")->getPosition(), kSpoonHome);
}

INSTANTIATE_TEST_SUITE_P(TakenAfterTheHold, OatsSpoonDoneTest, ::testing::Values(0.02f, 0.3f, 0.6f));

// --- Liquid food ------------------------------------------------------------

const Vec2 kFlavourHomes[5] = {{475.2f, 567.3f}, {637, 567.3f}, {799, 567.3f}, {548, 447}, {736, 447}};
constexpr Vec2 kLiquidSpoonHome{812.24f, 327.69f};
// With the bottle 100 above the finger, over the bowl's mouth.
constexpr Vec2 kFingerUnderBowlMouth{627, 190};

class LiquidTest : public PopupTest<BabyEat_LiquidMaking> {
protected:
    ParticleSystem* pour() { return allShowing<ParticleSystem>("p2_milkSpilles.plist", popup).front(); }
    // The drink's colour fades in over the milk: the second liquid sprite.
    Sprite* colouredLiquid() { return allShowing("BE_LM_lequaid.png", popup)[1]; }
    Sprite* bottle(int n) { return one(numbered("BE_LM_PanelLiquid", n)); }
};

TEST_F(LiquidTest, EachFlavourColoursTheDrinkAndPoursItsOwnDrops) {
    struct Case {
        int flavour;
        const char* drops;
        Color3B colour;
    } cases[] = {
        {1, "BE_LM_Dot1.png", {230, 49, 181}}, {2, "BE_LM_Dot2.png", {15, 190, 131}},
        {3, "BE_LM_Dot3.png", {5, 165, 255}},  {4, "BE_LM_Dot1.png", {244, 1, 255}},  // flavour 4 pours dot 1
        {5, "BE_LM_Dot5.png", {255, 114, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flavour);
        tap(kFlavourHomes[c.flavour - 1]);
        ASSERT_NE(pour()->getTexture(), nullptr);
        EXPECT_EQ(pour()->getTexture()->getName(), c.drops);
        EXPECT_EQ(colouredLiquid()->getColor(), c.colour);
        wait(0.2f);
        EXPECT_EQ(bottle(c.flavour)->getPosition(), kFlavourHomes[c.flavour - 1]);
    }
}

TEST_F(LiquidTest, TakingTheSpoonLocksTheFlavoursEvenWithoutStirring) {
    touch(Phase::Began, kFlavourHomes[1]);
    touch(Phase::Moved, kFingerUnderBowlMouth);
    wait(0.3f);
    EXPECT_EQ(bottle(2)->getRotation(), 30.0f);  // tipped to the right, into the bowl
    wait(3.0f);                                  // the pour and its hold
    touch(Phase::Ended, kFingerUnderBowlMouth);

    // The spoon is taken and put back at once, without stirring.
    touch(Phase::Began, kLiquidSpoonHome);
    touch(Phase::Ended, kLiquidSpoonHome);
    wait(0.3f);
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(bottle(n)->getOpacity(), 254) << n;
    effects();
    touch(Phase::Began, kFlavourHomes[2]);
    touch(Phase::Moved, kFingerUnderBowlMouth);
    touch(Phase::Ended, kFingerUnderBowlMouth);
    EXPECT_EQ(bottle(3)->getPosition(), kFlavourHomes[2]);
    const Color3B flavour2{15, 190, 131};
    EXPECT_EQ(colouredLiquid()->getColor(), flavour2);
    EXPECT_EQ(count(effects(), "water pour.mp3"), 0);
}

// The spoon leaves after stirring; taken on its way out (the parameter:
// seconds after the stirring's hold) it must not fill the bottle before the
// leaf is in.
class LiquidSpoonLeavingTest : public LiquidTest, public ::testing::WithParamInterface<float> {};

TEST_P(LiquidSpoonLeavingTest, TheLeavingSpoonCannotSkipTheLeaf) {
    constexpr Vec2 kBowl{628, 286};
    touch(Phase::Began, kFlavourHomes[1]);
    touch(Phase::Moved, kFingerUnderBowlMouth);
    wait(3.3f);
    touch(Phase::Ended, kFingerUnderBowlMouth);
    wait(0.6f);
    touch(Phase::Began, kLiquidSpoonHome);
    touch(Phase::Moved, kBowl);  // stirs
    touch(Phase::Ended, kBowl);
    wait(3.0f + GetParam());
    touch(Phase::Began, one("BE_LM_Spoon.png")->getPosition());
    touch(Phase::Moved, kBowl);
    touch(Phase::Ended, kBowl);
    wait(1.5f);
    EXPECT_NE(one("BE_LM_EmptyBottlw.png"), nullptr);  // not filled
    EXPECT_EQ(one("BE_LM_Leaf_thumb.png")->getPosition(), Vec2(961.9f, 248.62f));
    EXPECT_EQ(one("BE_LM_Spoon.png")->getPosition(), kLiquidSpoonHome + Vec2(1000, 0));
}

INSTANTIATE_TEST_SUITE_P(TakenWhileLeaving, LiquidSpoonLeavingTest, ::testing::Values(0.02f, 0.3f));

}  // namespace
