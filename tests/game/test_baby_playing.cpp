// Level 8 (BabyPlaying): the locks and the rewarded video, the ticks, and
// the side panels of the jigsaw and the shadow match, played by touches.
#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "../support/TestFolder.h"
#include "GameSceneTest.h"
#include "engine/core/Scene.h"
#include "engine/services/KeyValueStore.h"
#include "game/baby/BabyPlaying.h"
#include "game/baby/JIgSaw.h"
#include "game/baby/PieceOrder.h"
#include "game/baby/Shadow_Match.h"
#include "engine/services/Random.h"
#include "game/toolkit/HostBridge.h"

using namespace eng;

namespace {

constexpr Vec2 kAreas[4] = {{}, {258, 398}, {895.35f, 496.05f}, {1153, 265}};
constexpr Vec2 kWatchButton{676, 101}, kCloseButton{895, 540};
const Vec2 kParked{100000, 100000};

// What the two side-panel games share, and where they differ.
struct PanelGame {
    const char* name;
    int area;
    const char* thumb;  // printf pattern of piece n (1-based)
    const char* piece;
    std::vector<Vec2> slots;
    std::vector<Vec2> targets;
};

const PanelGame kJigsaw{"jigsaw",
                        1,
                        "BP_JIgSaw1_Thumb%d.png",
                        "BP_JigSaw1_Use%d.png",
                        {{205.57f, 528.96f}, {205.57f, 418.96f}, {205.57f, 308.96f}, {205.57f, 198}},
                        {{406.65f, 556.52f}, {542.61f, 576.88f}, {679.71f, 556.52f}, {792.81f, 576.88f},
                         {428.36f, 441.51f}, {543.75f, 441.51f}, {679.71f, 440.31f}, {812.24f, 441.51f},
                         {406.65f, 306.13f}, {544.89f, 306.13f}, {679.71f, 304.93f}, {792.81f, 306.13f},
                         {428.36f, 168.36f}, {543.75f, 189.92f}, {678.56f, 167.16f}, {814.52f, 191.12f}}};
const PanelGame kShadowMatch{"shadow_match",
                             2,
                             "BP_SM_PanelItem%d.png",
                             "BP_SM_UseItem%d.png",
                             {{209.57f, 528.96f}, {209.57f, 378}, {209.57f, 228}},
                             {{758.54f, 206.69f}, {466.06f, 221.07f}, {736.83f, 552.92f}, {623.72f, 388.79f},
                              {450.07f, 545.74f}}};

void PrintTo(const PanelGame& game, std::ostream* os) { *os << game.name; }

std::string named(const char* pattern, int n) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

class BabyPlayingTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        WhichLevel = 8;
        store().open(folder / "store.json");
        store().clear();
    }
    void TearDown() override {
        GameSceneTest::TearDown();
        store().clear();
    }

    static KeyValueStore& store() { return KeyValueStore::instance(); }
    static void unlock(int area) { store().setBoolForKey("WatchAdLevel" + std::to_string(area), true); }

    // A visit of the playroom, past its first 2 s without touches.
    void visit() {
        start(BabyPlaying::createScene());
        wait(2.1f);
    }
    // The app closed and opened again: what was flushed comes back.
    void restart() {
        Director* director = Director::getInstance();
        director->end();
        director->setFrameSize(1300, 768);
        director->setDesignResolutionSize(1300, 768, ResolutionPolicy::FIXED_HEIGHT);
        store().clear();
        store().open(folder / "store.json");
        resetGlobals();
        visit();
    }
    static BabyPlaying* room() { return dynamic_cast<BabyPlaying*>(running()->getChildren().at(0)); }
    static Node* miniGame() { return room()->getChildByTag(100); }
    static bool offerOpen() { return room()->getChildByTag(1212) != nullptr; }
    static std::vector<bool> locksShown() {
        std::vector<bool> shown;
        for (int i = 1; i <= 3; ++i) shown.push_back(findSprite("VideoPopupLock.png", area(i))->isVisible());
        return shown;
    }
    static std::vector<int> tickOpacities() {
        std::vector<int> opacity;
        for (int i = 1; i <= 3; ++i) opacity.push_back(findSprite("BCV_tick.png", area(i))->getOpacity());
        return opacity;
    }
    static Sprite* area(int i) { return findSprite(named("BP_PlayArea%d.png", i)); }
    // Taps an unlocked area and waits until its mini-game takes touches.
    static void openArea(int i) {
        tap(kAreas[i]);
        wait(1.5f + 0.5f + 2.1f);
    }

    TestFolder folder{"baby-playing"};
};

// --- The locks and the rewarded video -----------------------------------------

TEST_F(BabyPlayingTest, OneWatchedVideoOpensOnlyItsAreaNowAndAfterARestart) {
    visit();
    EXPECT_EQ(locksShown(), (std::vector<bool>{true, true, true}));
    tap(kAreas[2]);
    ASSERT_TRUE(offerOpen());
    wait(0.6f);
    tap(kWatchButton);
    hostUserEarnedReward();
    frames(1);
    EXPECT_FALSE(offerOpen());
    EXPECT_EQ(locksShown(), (std::vector<bool>{true, false, true}));
    EXPECT_FALSE(store().getBoolForKey("WatchAdShowSuccessFully"));
    wait(1.6f);
    EXPECT_NE(dynamic_cast<Shadow_Match*>(miniGame()), nullptr);

    restart();
    EXPECT_EQ(locksShown(), (std::vector<bool>{true, false, true}));
    tap(kAreas[2]);
    EXPECT_FALSE(offerOpen());
    wait(1.6f);
    EXPECT_NE(dynamic_cast<Shadow_Match*>(miniGame()), nullptr);
}

// The reward reaches the store just before the game is killed, so the
// playroom never saw it: the next start credits the area of that offer, and
// the next offer opened (another area) still wants its own video.
TEST_F(BabyPlayingTest, ARewardThatArrivedBeforeAKillGoesToTheAreaOfItsOffer) {
    visit();
    tap(kAreas[3]);
    ASSERT_TRUE(offerOpen());
    wait(0.6f);
    tap(kWatchButton);
    hostUserEarnedReward();  // stored and flushed; no frame runs before the kill

    restart();
    EXPECT_EQ(locksShown(), (std::vector<bool>{true, true, false}));
    EXPECT_FALSE(store().getBoolForKey("WatchAdShowSuccessFully"));
    tap(kAreas[1]);
    ASSERT_TRUE(offerOpen());
    wait(1);
    EXPECT_TRUE(offerOpen());
    EXPECT_EQ(locksShown(), (std::vector<bool>{true, true, false}));
    EXPECT_FALSE(store().getBoolForKey("WatchAdLevel1"));
}

TEST_F(BabyPlayingTest, AVideoNotWatchedKeepsTheLockUntilARewardArrives) {
    visit();
    tap(kAreas[1]);
    wait(0.6f);
    tap(kWatchButton);
    tap(kAreas[2]);  // during the offer's hold: the playroom sees it, but opens no second offer
    int offers = 0;
    for (Node* child : room()->getChildren()) offers += child->getTag() == 1212;
    EXPECT_EQ(offers, 1);
    wait(3);
    tap(kCloseButton);
    wait(1.6f);
    EXPECT_FALSE(offerOpen());
    EXPECT_EQ(locksShown(), (std::vector<bool>{true, true, true}));
    EXPECT_FALSE(store().getBoolForKey("WatchAdLevel1"));
    EXPECT_EQ(miniGame(), nullptr);

    // The video's reward reaches the game after the offer was closed: the
    // area whose offer was opened last unlocks and opens.
    hostUserEarnedReward();
    frames(1);
    EXPECT_EQ(locksShown(), (std::vector<bool>{false, true, true}));
    wait(1.6f);
    EXPECT_NE(dynamic_cast<JIgSaw*>(miniGame()), nullptr);
}

TEST_F(BabyPlayingTest, ALateRewardDuringAnotherMiniGameUnlocksWithoutClosingIt) {
    unlock(2);
    visit();
    tap(kAreas[1]);
    wait(0.6f);
    tap(kCloseButton);
    wait(1.6f);
    openArea(2);
    RefPtr<Node> playing(miniGame());  // kept alive, to look at it even if it were closed
    ASSERT_NE(dynamic_cast<Shadow_Match*>(playing.get()), nullptr);
    hostUserEarnedReward();
    wait(2.5f);
    EXPECT_EQ(locksShown(), (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(store().getBoolForKey("WatchAdLevel1"));
    EXPECT_EQ(miniGame(), playing.get());
    EXPECT_EQ(playing->getScale(), 0.8f);
}

// --- Opening the mini-games and ticking the areas ------------------------------

TEST_F(BabyPlayingTest, OneTapOnOverlappingAreasOpensOneMiniGame) {
    unlock(1);
    unlock(2);
    visit();
    area(2)->stopAllActions();
    area(2)->setPosition(kAreas[1] + Vec2{40, 0});
    tap(kAreas[1] + Vec2{20, 0});
    wait(2.5f);
    int open = 0;
    for (Node* child : room()->getChildren()) open += child->getTag() == 100;
    EXPECT_EQ(open, 1);
    EXPECT_NE(dynamic_cast<JIgSaw*>(miniGame()), nullptr);
}

TEST_F(BabyPlayingTest, TheRoomStandsStillBeneathAnOpenMiniGameUntilItCloses) {
    unlock(1);
    visit();
    tap(kAreas[1]);
    wait(1.5f);
    frames(2);
    Node* jigsaw = miniGame();
    ASSERT_NE(jigsaw, nullptr);
    LayerColor* dim = nullptr;
    for (Node* child : jigsaw->getChildren())
        if (auto* layer = dynamic_cast<LayerColor*>(child)) dim = layer;
    ASSERT_NE(dim, nullptr);
    // The dim grows with the mini-game, then goes into the still.
    EXPECT_NE(room()->getStandInBeneath(jigsaw), nullptr);
    EXPECT_TRUE(dim->isVisible());
    wait(0.5f);
    EXPECT_NE(room()->getStandInBeneath(jigsaw), nullptr);
    EXPECT_FALSE(dim->isVisible());
    // Closing: the room moves again beneath it, dimmed by its own backdrop.
    RefPtr<LayerColor> keptDim = dim;
    room()->ResetLevel(1);
    frames(2);
    EXPECT_EQ(room()->getStandInBeneath(jigsaw), nullptr);
    EXPECT_TRUE(dim->isVisible());
    // Once the mini-game is gone, the room's still keeps nothing of it.
    wait(1);
    EXPECT_EQ(miniGame(), nullptr);
    EXPECT_EQ(keptDim->getReferenceCount(), 1u);
}

TEST_F(BabyPlayingTest, EveryVisitStartsTheJigsawAtItsFirstPicture) {
    babyPlayingItem = 3;  // left in the middle of the last picture
    unlock(1);
    visit();
    openArea(1);
    EXPECT_NE(findSprite("BP_JigSaw1_Back.png"), nullptr);
    EXPECT_EQ(findSprite("BP_JigSaw3_Back.png"), nullptr);
}

TEST_F(BabyPlayingTest, AnAreaWonTwiceTicksOnceAndThePanelOpensOnceAfterThreeAreas) {
    visit();
    auto win = [](int area) {
        babyPlayingItem = 4;  // how a mini-game hands back its last stage
        room()->ResetLevel(area);
        wait(1);
        EXPECT_EQ(babyPlayingItem, 1);
    };
    // The picture of Next is shown when its menu item is.
    auto nextShown = [] {
        for (Node* n = findSprite("Setting_Next.png"); n; n = n->getParent())
            if (!n->isVisible()) return false;
        return true;
    };
    effects();
    win(1);
    win(1);
    EXPECT_EQ(tickOpacities(), (std::vector<int>{255, 0, 0}));
    win(2);
    EXPECT_FALSE(nextShown());
    win(3);
    EXPECT_EQ(tickOpacities(), (std::vector<int>{255, 255, 255}));
    EXPECT_TRUE(nextShown());
    win(2);
    int cheers = 0;
    for (const std::string& e : effects()) cheers += e == "cheer.mp3";
    EXPECT_EQ(cheers, 1);
}

// --- The side panels -----------------------------------------------------------

class PanelGameTest : public BabyPlayingTest, public ::testing::WithParamInterface<PanelGame> {
protected:
    void SetUp() override {
        BabyPlayingTest::SetUp();
        // The same shuffle of pieces whichever tests ran before.
        Random::shared().seed(1);
        unlock(game().area);
        visit();
        openArea(game().area);
        ASSERT_NE(miniGame(), nullptr);
    }
    static const PanelGame& game() { return GetParam(); }
    static int count() { return static_cast<int>(game().targets.size()); }
    static Sprite* thumb(int i) { return findSprite(named(game().thumb, i + 1), miniGame()); }
    static Sprite* piece(int i) { return findSprite(named(game().piece, i + 1), miniGame()); }
    // A point of the mini-game on the screen (it is scaled and lowered).
    static Vec2 onScreen(Vec2 p) { return miniGame()->convertToWorldSpace(p); }
    // The piece a child could take from `slot`, or -1.
    static int offeredAt(int slot) {
        for (int i = 0; i < count(); ++i) {
            Sprite* t = thumb(i);
            if (t->getScaleX() > 0 && t->getTag() != 1 && t->getOpacity() == 255 &&
                t->getPosition() == game().slots[slot])
                return i;
        }
        return -1;
    }
    static std::vector<int> offered() {
        std::vector<int> pieces;
        for (int s = 0; s < static_cast<int>(game().slots.size()); ++s) pieces.push_back(offeredAt(s));
        return pieces;
    }
    // Drags from a slot to where the finger carries piece `i` over `point`.
    static void dragFromSlot(int slot, Vec2 point) {
        drag(onScreen(game().slots[slot]), onScreen(point - Vec2{0, 100}));
    }
};

TEST_P(PanelGameTest, APiecePutOnTheNudgesArrowTakesItsPlace) {
    // From the arrow's middle down to where its tip reaches, and 20 around.
    const Vec2 points[] = {{0, 0}, {0, -27.5f}, {0, -55}, {20, 0}, {-20, 0}, {0, 20}, {20, -55}, {-20, -55}, {0, -75}};
    for (Vec2 shift : points) {
        int i = offered()[0];
        Vec2 centre = arrowOverPlace(game().targets[i]) + shift;
        dragFromSlot(0, centre);
        EXPECT_EQ(thumb(i)->getTag(), 1) << "the piece's centre " << shift.x << ", " << shift.y << " from the arrow";
        // The next point on a fresh panel.
        TearDown();
        SetUp();
    }
}

TEST_P(PanelGameTest, APieceDroppedOffItsPlaceGoesBackToItsSlot) {
    std::vector<int> before = offered();
    int i = before[0];
    // Over the place of another piece: nothing snaps.
    Vec2 elsewhere = game().targets[(i + 1) % count()];
    dragFromSlot(0, elsewhere);
    wait(0.3f);
    EXPECT_EQ(offered(), before);
    EXPECT_NE(thumb(i)->getTag(), 1);
    EXPECT_EQ(piece(i)->getPosition(), kParked);
}

TEST_P(PanelGameTest, HiddenAndPlacedThumbsCannotBePicked) {
    // A hidden thumb may wait under an offered one: the offered one comes.
    std::vector<int> first = offered();
    dragFromSlot(1, game().targets[first[1]]);
    EXPECT_EQ(piece(first[1])->getPosition(), game().targets[first[1]]);
    for (int i = 0; i < count(); ++i)
        if (i != first[1]) {
            EXPECT_EQ(piece(i)->getPosition(), kParked) << i;
        }

    // Place pieces until a slot stays empty: the placed thumb left there
    // cannot be taken again.
    int emptied = -1;
    for (int placements = 0; emptied == -1; ++placements) {
        ASSERT_LT(placements, count()) << "no slot was left empty";
        wait(0.2f);
        std::vector<int> now = offered();
        int slot = now[0] != -1 ? 0 : 1;
        int i = now[slot];
        ASSERT_NE(i, -1);
        dragFromSlot(slot, game().targets[i]);
        if (offeredAt(slot) == -1) emptied = slot;
    }
    std::vector<Vec2> placed;
    for (int i = 0; i < count(); ++i) placed.push_back(piece(i)->getPosition());
    touch(Phase::Began, onScreen(game().slots[emptied]));
    touch(Phase::Moved, onScreen({650, 300}));
    touch(Phase::Ended, onScreen({650, 300}));
    for (int i = 0; i < count(); ++i) EXPECT_EQ(piece(i)->getPosition(), placed[i]) << i;
}

TEST_P(PanelGameTest, EachPlacementRefillsExactlyItsSlotUntilThePiecesRunOut) {
    std::set<int> seen;
    for (int k = 0; k < count(); ++k) {
        wait(0.2f);
        std::vector<int> before = offered();
        for (int i : before)
            if (i != -1) seen.insert(i);
        // Take from a different slot each time, among those still filled.
        int slot = k % static_cast<int>(before.size());
        while (before[slot] == -1) slot = (slot + 1) % static_cast<int>(before.size());
        int i = before[slot];
        dragFromSlot(slot, game().targets[i]);
        EXPECT_EQ(piece(i)->getPosition(), game().targets[i]) << "placement " << k;
        std::vector<int> after = offered();
        for (int s = 0; s < static_cast<int>(before.size()); ++s) {
            if (s != slot) {
                EXPECT_EQ(after[s], before[s]) << "placement " << k << " slot " << s;
            } else if (static_cast<int>(seen.size()) < count()) {
                EXPECT_NE(after[s], -1) << "placement " << k;
                EXPECT_EQ(seen.count(after[s]), 0u) << "placement " << k;
            } else {
                EXPECT_EQ(after[s], -1) << "placement " << k;
            }
        }
    }
    EXPECT_EQ(static_cast<int>(seen.size()), count());
    // The stage is won: the jigsaw moves on to its next picture, the shadow
    // match ticks its area at once.
    wait(3.5f);
    if (game().area == 1) {
        EXPECT_EQ(babyPlayingItem, 2);
        EXPECT_NE(findSprite("BP_JigSaw2_Back.png"), nullptr);
    } else {
        EXPECT_EQ(babyPlayingItem, 1);
        EXPECT_EQ(miniGame(), nullptr);
        EXPECT_EQ(tickOpacities(), (std::vector<int>{0, 255, 0}));
    }
}

INSTANTIATE_TEST_SUITE_P(Playroom, PanelGameTest, ::testing::Values(kJigsaw, kShadowMatch),
                         [](const auto& row) { return std::string(row.param.name); });

// --- The offered order -----------------------------------------------------------

TEST(PieceOrder, IsAlwaysAWholeShuffledOrder) {
    // Five pieces have only 120 orders, so 200 seeds repeat some.
    struct Case {
        int count;
        size_t distinctAtLeast;
    };
    for (Case c : {Case{5, 80}, Case{16, 195}}) {
        int count = c.count;
        std::set<std::vector<int>> orders;
        for (uint32_t seed = 1; seed <= 200; ++seed) {
            Random::shared().seed(seed);
            std::vector<int> order = shuffledPieceOrder(count);
            std::vector<int> sorted = order;
            std::sort(sorted.begin(), sorted.end());
            for (int i = 0; i < count; ++i) ASSERT_EQ(sorted[i], i) << "seed " << seed;
            orders.insert(order);
        }
        EXPECT_GE(orders.size(), c.distinctAtLeast) << count;
    }
}

}  // namespace
