// Level 6 (BabyCare) and its mouth-spray popup: the orders, counts and
// touch paths a single play-through script does not walk.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/widgets/SkeletonAnimation.h"
#include "game/baby/BabyCare.h"
#include "game/baby/BabyCarePopup.h"
#include "game/shell/AppDelegate.h"
#include "game/shell/SettingPanel.h"
#include "game/toolkit/ActivityFrame.h"
#include "tests/game/GameSceneTest.h"

using namespace eng;

namespace {

// Where a node's own position shows on the screen.
Vec2 onScreen(const Node* node) { return node->getParent()->convertToWorldSpace(node->getPosition()); }

template <class T>
T* findNode(Node* node) {
    if (auto* found = dynamic_cast<T*>(node)) return found;
    for (Node* child : node->getChildren())
        if (T* found = findNode<T>(child)) return found;
    return nullptr;
}

int countSprites(Node* node, const std::string& image) {
    int n = 0;
    if (auto* sprite = dynamic_cast<Sprite*>(node); sprite && sprite->getResourceName() == image) ++n;
    for (Node* child : node->getChildren()) n += countSprites(child, image);
    return n;
}

bool logged(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class BabyCareTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        WhichLevel = 6;
        start(BabyCare::createScene());
        scene = findNode<BabyCare>(running());
        ASSERT_NE(scene, nullptr);
        spots[0] = findSprite("BC_Durt1.png");
        spots[1] = findSprite("BC_Durt5.png");
        scissorsThumb = findSprite("BC_Tools_Scissor_thumb.png");
        spoonThumb = findSprite("BC_Tools_Bottle_spoon.png");
        ASSERT_TRUE(spots[0] && spots[1] && scissorsThumb && spoonThumb);
        wait(1.2f);  // the start hold
    }

    // The finger takes the scissors and goes straight onto a spot.
    void snip(int spot) {
        touch(Phase::Began, onScreen(scissorsThumb));
        touch(Phase::Moved, onScreen(spots[spot]));
        touch(Phase::Ended, onScreen(spots[spot]));
    }
    // A point on the tray that only the spoon's thumb covers.
    Vec2 onSpoonAlone() const { return spoonThumb->getParent()->convertToWorldSpace({190, 80}); }
    int spoonsShown() const { return countSprites(running(), "BC_Tools_Bottle_spoon.png"); }

    BabyCare* scene = nullptr;
    Sprite* spots[2] = {};
    Sprite* scissorsThumb = nullptr;
    Sprite* spoonThumb = nullptr;
};

class BabyCareCutOrder : public BabyCareTest, public ::testing::WithParamInterface<int> {};

// Either spot may come first; the nose starts running only after both.
TEST_P(BabyCareCutOrder, StepEndsOnlyWhenBothSpotsAreCut) {
    int first = GetParam(), second = 1 - first;
    Sprite* nose = findSprite("BC_nose-drop.png");
    ASSERT_NE(nose, nullptr);

    snip(first);
    EXPECT_EQ(spots[first]->getOpacity(), 254);
    EXPECT_EQ(spots[second]->getOpacity(), 255);
    wait(6.0f);  // long past the 3 s the second cut would take to move on
    EXPECT_EQ(nose->getScale(), 0);
    EXPECT_EQ(scissorsThumb->getOpacity(), 255);
    EXPECT_TRUE(scissorsThumb->isVisible());
    EXPECT_EQ(scissorsThumb->getTag(), 0);

    snip(second);
    EXPECT_EQ(spots[second]->getOpacity(), 254);
    wait(3.1f);
    EXPECT_EQ(nose->getScale(), 1);
    wait(2.6f);  // the tray comes back with the tissue
    EXPECT_EQ(scissorsThumb->getOpacity(), 0);
    EXPECT_EQ(findSprite("BC_Tools_Tissue_thumb.png")->getOpacity(), 255);
}

INSTANTIATE_TEST_SUITE_P(EitherOrder, BabyCareCutOrder, ::testing::Values(0, 1));

TEST_F(BabyCareTest, CancelledTouchLeavesTheScissorsInTheHand) {
    touch(Phase::Began, onScreen(scissorsThumb));
    touch(Phase::Cancelled, onScreen(scissorsThumb));
    EXPECT_TRUE(logged(Log::takeLines(), "touch cancelled"));
    EXPECT_NE(findSprite("BC_Tools_Scissor_close.png"), nullptr);
    EXPECT_FALSE(scissorsThumb->isVisible());

    // A new touch away from the tray drags the scissors still in the hand.
    touch(Phase::Began, {200, 150});
    touch(Phase::Moved, onScreen(spots[0]));
    EXPECT_EQ(spots[0]->getOpacity(), 254);
}

TEST_F(BabyCareTest, NoseDropTakes121WipesWithOneWipeSoundPer1point2Seconds) {
    snip(0);
    wait(3.0f);
    snip(1);
    wait(6.0f);
    Sprite* nose = findSprite("BC_nose-drop.png");
    Sprite* tissueThumb = findSprite("BC_Tools_Tissue_thumb.png");
    ASSERT_EQ(tissueThumb->getOpacity(), 255);
    effects();

    Vec2 aboveNose = onScreen(nose) + Vec2{0, 40};
    touch(Phase::Began, onScreen(tissueThumb));
    touch(Phase::Moved, aboveNose);
    rub(aboveNose, 119);  // 120 wipes: 255 - 240 = 15, not yet clean
    EXPECT_EQ(nose->getOpacity(), 15);
    EXPECT_NE(findSprite("BC_Tools_Tissue_use.png"), nullptr);
    rub(aboveNose, 1);
    EXPECT_EQ(nose->getOpacity(), 0);
    EXPECT_EQ(findSprite("BC_Tools_Tissue_use.png"), nullptr);
    // 121 moves, one a frame: about 2 s, so one sound at the start and one 1.2 s later.
    std::vector<std::string> played = effects();
    EXPECT_EQ(std::count(played.begin(), played.end(), "towel clean.mp3"), 2);
}

// The spoon cannot be taken until the popup hands back; the popup's spray
// progress survives putting the spray back; the baby drinks and is happy.
TEST_F(BabyCareTest, SpoonWaitsForThePopupToHandBack) {
    touch(Phase::Began, onSpoonAlone());
    touch(Phase::Ended, onSpoonAlone());
    EXPECT_EQ(spoonsShown(), 1);  // only the thumb

    BabyCarePopup* popup = BabyCarePopup::create();
    ASSERT_NE(popup, nullptr);
    scene->addChild(popup, 1000);
    wait(1.0f);
    for (int g = 1; g <= 3; ++g) tap(onScreen(findSprite("BC_MouthPopup_" + std::to_string(g) + ".png")));
    wait(2.0f);

    Sprite* sprayThumb = findSprite("BC_Tools_MouthSpray_thumb.png");
    Vec2 mouth = popup->convertToWorldSpace({656, 334});
    touch(Phase::Began, onScreen(sprayThumb));
    rub(mouth, 100);
    touch(Phase::Ended, mouth);
    touch(Phase::Began, onScreen(sprayThumb));
    rub(mouth, 140);
    EXPECT_FALSE(logged(Log::takeLines(), "Done"));
    rub(mouth, 1);  // 241 in all
    EXPECT_TRUE(logged(Log::takeLines(), "Done"));
    EXPECT_EQ(spoonThumb->getOpacity(), 0);

    wait(2.9f);  // the tray leaves, then the popup hands back and closes
    EXPECT_EQ(spoonThumb->getOpacity(), 255);
    wait(0.6f);
    EXPECT_EQ(findNode<BabyCarePopup>(running()), nullptr);

    touch(Phase::Began, onSpoonAlone());  // still during the bottle's 7 s
    touch(Phase::Ended, onSpoonAlone());
    EXPECT_EQ(spoonsShown(), 1);
    wait(7.0f);

    auto* baby = findNode<SkeletonAnimation>(running());
    ASSERT_NE(baby, nullptr);
    EXPECT_EQ(baby->getCurrentAnimationName(1), "Sad");
    touch(Phase::Began, onSpoonAlone());
    ASSERT_EQ(spoonsShown(), 2);
    // The spoon in the hand is the scene's own child, with its medicine.
    Sprite* inHand = nullptr;
    for (Node* child : scene->getChildren())
        if (auto* s = dynamic_cast<Sprite*>(child); s && s->getResourceName() == "BC_Tools_Bottle_spoon.png") inHand = s;
    ASSERT_NE(inHand, nullptr);
    EXPECT_NE(inHand->getChildByName("Drop"), nullptr);
    touch(Phase::Moved, scene->convertToWorldSpace({634, 467}));
    wait(0.4f);
    EXPECT_EQ(baby->getCurrentAnimationName(1), "Eat");
    wait(1.3f);
    EXPECT_EQ(baby->getCurrentAnimationName(1), "Idle");
    wait(1.4f);
    EXPECT_EQ(baby->getCurrentAnimationName(1), "Happy");
}

// The popup alone over a layer that counts the touches reaching it.
class BabyCarePopupTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        Scene* s = Scene::create();
        Layer* below = Layer::create();
        s->addChild(below, -1);
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](Touch*, Event*) {
            ++touchesBelow;
            return true;
        };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, below);
        popup = BabyCarePopup::create();
        s->addChild(popup);
        start(s);
        for (int g = 0; g < 3; ++g) germs[g] = findSprite("BC_MouthPopup_" + std::to_string(g + 1) + ".png");
        plate = findSprite("Spa_PLate.png", popup);
    }

    BabyCarePopup* popup = nullptr;
    Sprite* germs[3] = {};
    Sprite* plate = nullptr;
    int touchesBelow = 0;
};

TEST_F(BabyCarePopupTest, AGermTappedTwiceCountsOnce) {
    wait(1.0f);
    tap(onScreen(germs[0]));
    tap(onScreen(germs[0]));
    std::vector<std::string> played = effects();
    EXPECT_EQ(std::count(played.begin(), played.end(), "germ kill 1.mp3"), 1);
    tap(onScreen(germs[1]));
    wait(3.0f);
    EXPECT_EQ(plate->getPositionX(), 1730);  // two of three: no tray yet

    tap(onScreen(germs[2]));
    wait(2.0f);
    EXPECT_EQ(plate->getPosition(), Vec2(930, 78));
    for (Sprite* germ : germs) EXPECT_EQ(germ->getOpacity(), 0);
}

TEST_F(BabyCarePopupTest, TouchesFallThroughOnlyWhileItsHoldRuns) {
    struct Case {
        float after;  // seconds since the last case
        bool fallsThrough;
    } cases[] = {
        {0.0f, true},   // the opening hold of 1 s
        {1.0f, false},  // claimed and swallowed
    };
    for (const Case& c : cases) {
        wait(c.after);
        int before = touchesBelow;
        tap({100, 700});
        EXPECT_EQ(touchesBelow - before, c.fallsThrough ? 1 : 0) << c.after;
    }
    // The hold after the last germ lets touches through again.
    for (Sprite* germ : germs) tap(onScreen(germ));
    int before = touchesBelow;
    tap({100, 700});
    EXPECT_EQ(touchesBelow - before, 1);
}

// Over another kind of parent the popup still finishes and closes, and
// hands nothing back.
TEST_F(BabyCarePopupTest, OverAnotherParentItClosesWithoutHandingBack) {
    wait(1.0f);
    for (Sprite* germ : germs) tap(onScreen(germ));
    wait(2.0f);
    Vec2 mouth = popup->convertToWorldSpace({656, 334});
    touch(Phase::Began, onScreen(findSprite("BC_Tools_MouthSpray_thumb.png")));
    rub(mouth, 241);
    touch(Phase::Ended, mouth);
    EXPECT_TRUE(logged(Log::takeLines(), "Done"));
    wait(3.4f);
    EXPECT_EQ(findNode<BabyCarePopup>(running()), nullptr);
}

// The bed is drawn at 0.9, yet the level-complete panel's Next shows whole,
// 70 from the right edge, as on every other level.
class BabyCareNextTest : public GameSceneTest, public ::testing::WithParamInterface<Size> {};

TEST_P(BabyCareNextTest, NextShowsWholeSeventyFromTheRightEdge) {
    Director* director = Director::getInstance();
    director->setFrameSize(GetParam().width, GetParam().height);
    AppDelegate::fitDesignArea(GetParam());
    start(BabyCare::createScene());
    findNode<SettingPanel>(running())->OpenSettingPanel();
    wait(0.5f);
    const Sprite* next = findSprite("Setting_Next.png");
    ASSERT_NE(next, nullptr);
    const Size size = next->getContentSize();
    const Vec2 low = next->convertToWorldSpace({0, 0}), high = next->convertToWorldSpace({size.width, size.height});
    const Size win = director->getWinSize();
    EXPECT_NEAR((low.x + high.x) / 2, win.width - 70, 0.5f);
    EXPECT_GE(low.x, 0);
    EXPECT_LE(high.x, win.width);
    EXPECT_LE(high.y, win.height);  // whole, even at the top of its pulse
}

INSTANTIATE_TEST_SUITE_P(Screens, BabyCareNextTest,
                         ::testing::Values(Size{1024, 768}, Size{1300, 768}, Size{1920, 1080}, Size{2340, 1080}),
                         [](const auto& shape) {
                             return std::to_string(static_cast<int>(shape.param.width)) + "x" +
                                    std::to_string(static_cast<int>(shape.param.height));
                         });

}  // namespace
