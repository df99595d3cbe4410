// Level 4 (MommyCleaning) and its wound-care popup: what the play scripts
// cannot pin down: counting throws, letting go early, the popup's one
// finish, and the vacuum's looping sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Sprite.h"
#include "game/mother/MommyCleaning.h"
#include "game/mother/MommyCleaningPopup.h"
#include "game/toolkit/Helpers.h"
#include "tests/game/GameSceneTest.h"

using namespace eng;

namespace {

// Where the held litter falls in: the finger on the arrow over the bin.
constexpr Vec2 overTheBin{754, 266};
// The scissors and the vacuum cleaner both come to rest exactly here, so the tests compare
// positions with it for equality once the arrival is over.
constexpr Vec2 toolInPlace{1026, 522};
// Lies 20 left of the resting point, so a touch offset from the tool's position must still pick it
// up.
constexpr Vec2 tapHandOnTool{1006, 522};
constexpr Vec2 tweezersThumb{588, 176};
constexpr Vec2 bandAidThumb{692, 176};

class MommyCleaningTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        WhichLevel = 4;
        // Nothing waits after the start: the first litter test needs the bin still below the
        // screen edge, so each test does its own waiting.
        start(MommyCleaning::createScene());
    }

    static MommyCleaning* level() { return dynamic_cast<MommyCleaning*>(running()->getChildren().front()); }
    // Looks through the level's children afresh on each call, so null covers both a popup that has
    // not opened yet and one already removed. Don't keep the pointer across a wait that may close
    // it.
    static MommyCleaningPopup* popup() {
        for (Node* child : level()->getChildren())
            if (auto* found = dynamic_cast<MommyCleaningPopup*>(child)) return found;
        return nullptr;
    }

    // Every sprite showing `image`, in tree order.
    static std::vector<Sprite*> sprites(const std::string& image, Node* node = nullptr) {
        // Without a node the search covers the whole running scene. It matches the picture shown
        // at this moment, so a sprite that has changed its picture is no longer found; tests that
        // follow sprites through such changes keep the list they took first.
        std::vector<Sprite*> found;
        collect(node ? node : running(), image, found);
        return found;
    }
    // A parent is added before its children, and children in their stored order, which keeps an
    // index such as thorn[1] on the same sprite from one search to the next while the tree is
    // unchanged.
    static void collect(Node* node, const std::string& image, std::vector<Sprite*>& found) {
        if (auto* sprite = dynamic_cast<Sprite*>(node); sprite && sprite->getResourceName() == image)
            found.push_back(sprite);
        for (Node* child : node->getChildren()) collect(child, image, found);
    }
    // Indices start at 0 but the picture names at 1: litter(6) is the piece with picture number 7.
    static Sprite* litter(int i) { return findSprite(numbered("MCleaning_DustbinDurt", i + 1)); }
    static int count(const std::vector<std::string>& files, const std::string& file) {
        return static_cast<int>(std::count(files.begin(), files.end(), file));
    }

    static void throwLitter(int i) { drag(litter(i)->getPosition(), overTheBin, 5); }
    static void throwAllLitter() {
        for (int i = 0; i < 11; ++i) throwLitter(i);
    }

    // --- The popup, opened straight away ---------------------------------
    static void openPopup() {
        // Enters the popup through the level's own entry point, so neither the litter nor the net
        // has to be dealt with first.
        level()->ToolsEntry(MommyCleaning::WoundCarePopup);
        wait(0.7f);
    }
    static std::vector<Sprite*> thorns() { return sprites("MCleaning_Popup_thorn.png"); }
    static std::vector<Sprite*> wounds() { return sprites("MCleaning_Popup_blood.png"); }
    // The tweezers grip 25 left of and 85 above the finger.
    static void pullThorn(Vec2 thorn) {
        drag(tweezersThumb, thorn + Vec2{25, -85}, 4);
        wait(2.1f);
    }
    static void coverWound(Vec2 wound) {
        // Unlike the tweezers, the band-aid needs no offset: the finger goes straight to the
        // wound.
        drag(bandAidThumb, wound, 4);
        wait(1.6f);
    }

    // --- The vacuum cleaner, brought in straight away --------------------
    static void bringVacuum() {
        level()->VacumeCome();
        wait(1.1f);
        // Drops the sounds of the arrival, so that newVacuumSound() reports only what a later
        // touch starts.
        audio().takeRecord();
    }
    static unsigned newVacuumSound() {
        // Taking the record empties it, so a second call returns 0 unless the sound was started
        // again in between. With several starts in the record, the last id wins.
        unsigned id = 0;
        for (const SoundEvent& e : audio().takeRecord())
            if (e.kind == SoundEvent::Effect && e.file == "p3_steam face.mp3") id = e.id;
        return id;
    }
};

// --- Litter --------------------------------------------------------------------

TEST_F(MommyCleaningTest, LitterThrownBeforeTheBinRisesCountsAndTheEleventhEndsThePhaseOnce) {
    ASSERT_LT(findSprite("MCleaning_Tool_dustbin_b.png")->getPositionY(), 0);  // still below the edge
    throwLitter(0);
    EXPECT_FALSE(litter(0)->isVisible());
    EXPECT_EQ(count(effects(), "Classroom_dustbin throw.mp3"), 1);

    for (int i = 1; i < 11; ++i) throwLitter(i);
    wait(4.0f);
    std::vector<std::string> played = effects();
    // Ten and not eleven, because the effects() call after the first throw already took that one
    // out of the record.
    EXPECT_EQ(count(played, "Classroom_dustbin throw.mp3"), 10);
    EXPECT_EQ(count(played, "pop_up_close.mp3"), 1);  // the bin goes down once
    EXPECT_EQ(count(played, "panel_come.mp3"), 2);    // it came up, the scissors came in
    EXPECT_EQ(findSprite("BC_Tools_Scissor_thumb.png")->getPosition(), toolInPlace);
    EXPECT_EQ(findSprite("MCleaning_Tool_dustbin_b.png")->getPosition(), (Vec2{754, -344}));
}

TEST_F(MommyCleaningTest, LitterLetGoAwayFromTheBinGoesBackAndOnlyOnePieceIsTakenWhereTwoOverlap) {
    // Pieces 6 and 7 overlap around (270, 290); the first in order is taken.
    touch(Phase::Began, {270, 290});
    // A held piece is hidden, so visibility tells which of the two the finger took.
    EXPECT_FALSE(litter(6)->isVisible());
    EXPECT_TRUE(litter(7)->isVisible());
    touch(Phase::Moved, {400, 600});
    touch(Phase::Ended, {400, 600});
    EXPECT_TRUE(litter(6)->isVisible());
    EXPECT_EQ(litter(6)->getTag(), 0);
    EXPECT_EQ(count(effects(), "Classroom_dustbin throw.mp3"), 0);

    throwLitter(6);
    throwLitter(7);
    EXPECT_EQ(count(effects(), "Classroom_dustbin throw.mp3"), 2);
}

// --- The net -------------------------------------------------------------------

TEST_F(MommyCleaningTest, TheCutGoesOnAfterTheFingerLiftsAndThePopupOpens3_6sAfterItBegan) {
    throwAllLitter();
    // The scissors come in only after the last piece is thrown and the bin has gone; touching
    // earlier would find no tool in place.
    wait(3.0f);
    touch(Phase::Began, tapHandOnTool);
    touch(Phase::Moved, {664, 433});  // the blades on the net: the cut begins
    touch(Phase::Ended, {664, 433});
    // Together with the 0.2 s wait below, this brackets the opening: no popup at 3.4 s, a popup by
    // 3.6 s. Lengthening either wait loosens the check.
    wait(3.4f);
    EXPECT_EQ(popup(), nullptr);
    Sprite* net = findSprite("MCleaning_Net4.png");
    ASSERT_NE(net, nullptr);
    EXPECT_EQ(net->getOpacity(), 0);
    EXPECT_EQ(count(effects(), "scissor cut.mp3"), 3);
    wait(0.2f);
    EXPECT_NE(popup(), nullptr);
    EXPECT_EQ(findSprite("BC_Tools_Scissor_thumb.png")->getTag(), 10);  // never offered again
}

// --- The wound-care popup ------------------------------------------------------

TEST_F(MommyCleaningTest, TheBandAidWaitsForTheThirdThorn) {
    openPopup();
    std::vector<Sprite*> thorn = thorns();
    std::vector<Sprite*> wound = wounds();
    ASSERT_EQ(thorn.size(), 3u);
    // The positions are copied before any pull, since a pulled thorn moves away from its spot.
    Vec2 spots[3] = {thorn[0]->getPosition(), thorn[1]->getPosition(), thorn[2]->getPosition()};
    Sprite* bandAid = findSprite("MCleaning_Popup_Thumb2.png");

    for (int pulled = 0; pulled < 3; ++pulled) {
        EXPECT_EQ(bandAid->getOpacity(), 150) << pulled << " thorns out";
        // Tried before each pull, with 0, 1 and 2 thorns out; the wound staying at 255 shows that
        // the dimmed thumb really refuses the drag and is not just drawn paler.
        coverWound(wound[0]->getPosition());
        EXPECT_EQ(wound[0]->getOpacity(), 255) << pulled << " thorns out";
        pullThorn(spots[pulled]);
        // Opacity 254 marks a pulled thorn and 255 one still stuck. The difference can't be seen
        // on screen, but it is what these tests tell the two apart by.
        EXPECT_EQ(thorn[pulled]->getOpacity(), 254);
    }
    EXPECT_EQ(bandAid->getOpacity(), 255);
    EXPECT_EQ(findSprite("MCleaning_Popup_Thumb3.png")->getOpacity(), 150);
    coverWound(wound[0]->getPosition());
    EXPECT_EQ(wound[0]->getOpacity(), 0);
}

TEST_F(MommyCleaningTest, APulledThornIsNeverPulledAgainTheNextOneUnderTheTweezersIs) {
    openPopup();
    std::vector<Sprite*> thorn = thorns();
    Vec2 spot = thorn[0]->getPosition();
    // Thorn 1 stuck right beside thorn 0, where the tweezers grip both.
    thorn[1]->setPosition(spot + Vec2{10, 0});
    pullThorn(spot);
    EXPECT_EQ(thorn[0]->getOpacity(), 254);
    EXPECT_EQ(thorn[1]->getOpacity(), 255);
    // Thorn 0 put back where it was, pulled: the tweezers take thorn 1.
    thorn[0]->stopAllActions();
    thorn[0]->setPosition(spot);
    // Called only to empty the record, so the count at the end covers the second pull alone.
    effects();
    pullThorn(spot);
    EXPECT_EQ(thorn[1]->getOpacity(), 254);
    EXPECT_EQ(thorn[2]->getOpacity(), 255);
    EXPECT_EQ(count(effects(), "clip put on cloth.mp3"), 1);
}

TEST_F(MommyCleaningTest, LiftingAToolEarlyPutsItBackAndKeepsThornsAndWounds) {
    openPopup();
    std::vector<Sprite*> thorn = thorns();
    std::vector<Sprite*> wound = wounds();
    Vec2 spots[3] = {thorn[0]->getPosition(), thorn[1]->getPosition(), thorn[2]->getPosition()};
    Sprite* tweezers = findSprite("MCleaning_Popup_Thumb3.png");
    Sprite* bandAid = findSprite("MCleaning_Popup_Thumb2.png");

    pullThorn(spots[0]);
    drag(tweezersThumb, {300, 150}, 4);  // lifted away from every thorn
    EXPECT_EQ(thorn[0]->getOpacity(), 254);
    EXPECT_EQ(thorn[1]->getOpacity(), 255);
    EXPECT_EQ(tweezers->getTag(), 0);
    // The open tweezers are a separate picture shown while the tool is held; finding none means
    // nothing was left behind where the finger lifted.
    EXPECT_EQ(findSprite("MCleaning_Popup_TTwizzer_opem.png"), nullptr);
    pullThorn(spots[1]);
    pullThorn(spots[2]);

    coverWound(wound[0]->getPosition());
    drag(bandAidThumb, {300, 150}, 4);
    EXPECT_EQ(wound[0]->getOpacity(), 0);
    EXPECT_EQ(wound[1]->getOpacity(), 255);
    EXPECT_EQ(bandAid->getTag(), 0);
    // Three are there although a single wound is covered so far, so a fourth would be the dropped
    // band-aid left in the scene.
    EXPECT_EQ(sprites("MCleaning_Popup_ToolBandad.png").size(), 3u);  // only the three on the wounds
    coverWound(wound[1]->getPosition());
    EXPECT_EQ(wound[1]->getOpacity(), 0);
}

TEST_F(MommyCleaningTest, ThePopupFinishesOnce1_5sAfterTheThirdWound) {
    openPopup();
    for (Sprite* thorn : thorns()) pullThorn(thorn->getPosition());
    std::vector<Sprite*> wound = wounds();
    Sprite* fish = findSprite("MCleaning_Fish.png");
    coverWound(wound[0]->getPosition());
    coverWound(wound[1]->getPosition());
    effects();
    // Spelled out instead of calling coverWound(), whose own 1.6 s wait would run past the 1.5 s
    // mark that is checked here.
    touch(Phase::Began, bandAidThumb);
    touch(Phase::Moved, wound[2]->getPosition());
    touch(Phase::Ended, wound[2]->getPosition());
    wait(1.4f);
    EXPECT_EQ(popup()->getScale(), 1.0f);
    EXPECT_EQ(fish->getPositionX(), 692);
    EXPECT_EQ(count(effects(), "pop_up_close.mp3"), 0);
    wait(0.2f);
    EXPECT_LT(fish->getPositionX(), 692);  // the fish swims off
    // Touches on the spent thumbs change nothing.
    for (Vec2 thumb : {tweezersThumb, bandAidThumb}) drag(thumb, wound[2]->getPosition(), 4);
    wait(4.0f);
    EXPECT_EQ(popup(), nullptr);
    std::vector<std::string> played = effects();
    EXPECT_EQ(count(played, "pop_up_close.mp3"), 1);
    EXPECT_EQ(count(played, "panel_come.mp3"), 1);  // the vacuum cleaner comes in once
    EXPECT_EQ(findSprite("MCleaning_Tool_vacumcleaner.png")->getPosition(), toolInPlace);
}

// --- Vacuum cleaner ------------------------------------------------------------

TEST_F(MommyCleaningTest, TheVacuumSoundStopsWhenTheCleanerIsLetGoAndStartsAgainWhenPickedUp) {
    bringVacuum();
    Sprite* stain = findSprite("MCleaning_GrabDurt1.png");
    // The nozzle is 60 left of and 15 above the finger.
    Vec2 overStain = stain->getPosition() + Vec2{60, -15};
    // The stain is not reset between the two passes, so the second starts from what the first
    // left: 255 to 195, then 195 to 135. Each pass also needs a new sound id, as the record was
    // emptied by the previous look.
    for (Phase letGo : {Phase::Ended, Phase::Cancelled}) {
        touch(Phase::Began, tapHandOnTool);
        unsigned sound = newVacuumSound();
        ASSERT_NE(sound, 0u);
        EXPECT_TRUE(audio().isEffectPlaying(sound));
        int before = stain->getOpacity();
        touch(Phase::Moved, overStain);
        rub(overStain, 9);
        touch(letGo, overStain);
        EXPECT_FALSE(audio().isEffectPlaying(sound)) << static_cast<int>(letGo);
        // One move onto the stain plus nine rubs make ten events at 6 units each, hence 60.
        EXPECT_EQ(stain->getOpacity(), before - 60);  // the cleaning so far stays
        EXPECT_TRUE(findSprite("MCleaning_Tool_vacumcleaner.png")->isVisible());
    }
}

TEST_F(MommyCleaningTest, OneMoveCleansEveryStainUnderTheNozzle) {
    bringVacuum();
    Sprite* first = findSprite("MCleaning_GrabDurt1.png");
    Sprite* second = findSprite("MCleaning_GrabDurt2.png");
    second->setPosition(first->getPosition() + Vec2{20, 10});  // lying over the first
    // With the nozzle 60 left of and 15 above the finger, it sits 10 right of the first stain's
    // centre, and 10 left of and 10 below the second's, so it is close to both.
    Vec2 overBoth = first->getPosition() + Vec2{70, -15};
    touch(Phase::Began, tapHandOnTool);
    touch(Phase::Moved, overBoth);
    EXPECT_EQ(first->getOpacity(), 249);
    EXPECT_EQ(second->getOpacity(), 249);
    rub(overBoth, 37);  // 38 counted events: 255 down to 27
    // At 6 units an event, 38 events would leave 27; reading 0 shows that a stain this faint is
    // cleared outright. The particle sound then plays once for each stain, not again for further
    // moves.
    EXPECT_EQ(first->getOpacity(), 0);
    EXPECT_EQ(second->getOpacity(), 0);
    EXPECT_EQ(count(effects(), "PARTICLE.mp3"), 2);
}

}  // namespace
