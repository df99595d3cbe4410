// A touch the system takes away (a call, a gesture, the browser's cancel)
// leaves each screen that carries tools as a lifted finger does: the tool
// back in its place, its loop stopped, the same hint shown. The one screen
// that keeps its tool in the hand still has it on the next touch.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "engine/core/Sprite.h"
#include "engine/widgets/ParticleSystem.h"
#include "game/baby/BabyCare.h"
#include "game/baby/BabyCarePopup.h"
#include "game/baby/Baby_Eating.h"
#include "game/mother/MommyCleaning.h"
#include "game/mother/Mommy_Born.h"
#include "game/mother/SpaView.h"
#include "game/toolkit/Helpers.h"
#include "tests/game/GameSceneTest.h"

using namespace eng;

namespace {

// What the child sees: every still picture's place, opacity and visibility
// (particles and blinks aside, their timing is drawn at random).
void describe(const Node* node, std::ostringstream& out) {
    if (dynamic_cast<const ParticleSystem*>(node)) return;
    if (!node->getResourceName().empty() && node->getParent() && node->getNumberOfRunningActions() == 0) {
        Vec2 at = node->getParent()->convertToWorldSpace(node->getPosition());
        out << node->getResourceName() << " " << std::lround(at.x) << "," << std::lround(at.y) << " "
            << int(node->getOpacity()) << (node->isVisible() ? "" : " hidden") << "\n";
    }
    for (const Node* child : node->getChildren()) describe(child, out);
}

// The first line where two descriptions differ.
std::string firstDifference(const std::string& a, const std::string& b) {
    std::istringstream left(a), right(b);
    std::string l, r;
    while (true) {
        bool moreLeft = static_cast<bool>(std::getline(left, l)), moreRight = static_cast<bool>(std::getline(right, r));
        if (!moreLeft && !moreRight) return "";
        if (!moreLeft || !moreRight || l != r) return "lift: " + l + " / cancel: " + r;
    }
}

class CancelledTouchTest : public GameSceneTest {
protected:
    // The effects started since `seen` that still play.
    static int effectsPlaying(const std::vector<SoundEvent>& started) {
        int playing = 0;
        for (const SoundEvent& e : started)
            if (e.kind == SoundEvent::Effect && audio().isEffectPlaying(e.id)) ++playing;
        return playing;
    }
    static Vec2 onScreen(const Node* node) { return node->getParent()->convertToWorldSpace(node->getPosition()); }
};

struct Carry {
    const char* screen;
    // Builds the screen and brings it to a step whose tool can be taken.
    std::function<void()> reach;
    // Where the tool is taken and where the finger goes with it.
    std::function<Vec2()> tool;
    Vec2 to;
    // The screen keeps the tool in the hand after a cancel.
    bool keeps = false;
};

TEST_F(CancelledTouchTest, ACancelledTouchPutsBackWhatALiftPutsBack) {
    const Carry carries[] = {
        {"the spa's shower, its sound looping",
         [] {
             WhichLevel = 3;
             start(SpaView::createScene());
             wait(1.2f);
             touch(Phase::Began, {1036, 181});
             touch(Phase::Moved, {654, 476});
             rub({654, 476}, 240);
             touch(Phase::Ended, {654, 476});
             wait(4.0f);
         },
         [] { return Vec2{1020, 192}; }, {654, 476}},
        {"level 4's litter",
         [] {
             WhichLevel = 4;
             start(MommyCleaning::createScene());
             wait(2.5f);
         },
         [] { return onScreen(findSprite(numbered("MCleaning_DustbinDurt", 1))); }, {300, 600}},
        {"level 4's tweezers",
         [] {
             WhichLevel = 4;
             start(MommyCleaning::createScene());
             dynamic_cast<MommyCleaning*>(running()->getChildren().front())->ToolsEntry(MommyCleaning::WoundCarePopup);
             wait(0.7f);
         },
         [] { return Vec2{588, 176}; }, {300, 600}},
        {"level 5's stethoscope",
         [] {
             WhichLevel = 5;
             start(Mommy_Born::createScene());
             wait(2.1f);
         },
         [] { return Vec2{1050, 90}; }, {300, 600}},
        {"level 6's mouth spray",
         [] {
             WhichLevel = 6;
             Scene* scene = Scene::create();
             scene->addChild(BabyCarePopup::create());
             start(scene);
             wait(1.0f);
             for (int g = 1; g <= 3; ++g) tap(onScreen(findSprite("BC_MouthPopup_" + std::to_string(g) + ".png")));
             wait(2.0f);
         },
         [] { return onScreen(findSprite("BC_Tools_MouthSpray_thumb.png")); }, {300, 600}},
        {"level 7's first food",
         [] {
             WhichLevel = 7;
             start(Baby_Eating::createScene());
             wait(4.2f);
         },
         [] { return Vec2{1050, 200}; }, {300, 600}},
        {"level 6's scissors, kept in the hand",
         [] {
             WhichLevel = 6;
             start(BabyCare::createScene());
             wait(1.2f);
         },
         [] { return onScreen(findSprite("BC_Tools_Scissor_thumb.png")); }, {1150, 500}, true},
    };
    for (const Carry& carry : carries) {
        SCOPED_TRACE(carry.screen);
        std::string afterLift, afterCancel;
        int loopsAfterLift = 0, loopsAfterCancel = 0;
        for (Phase end : {Phase::Ended, Phase::Cancelled}) {
            SetUp();
            carry.reach();
            audio().takeRecord();
            touch(Phase::Began, carry.tool());
            for (int i = 1; i <= 10; ++i) touch(Phase::Moved, carry.tool() + (carry.to - carry.tool()) * (i / 10.0f));
            std::vector<SoundEvent> started = audio().takeRecord();
            touch(end, carry.to);
            wait(1.5f);
            std::ostringstream seen;
            describe(running(), seen);
            (end == Phase::Ended ? afterLift : afterCancel) = seen.str();
            (end == Phase::Ended ? loopsAfterLift : loopsAfterCancel) = effectsPlaying(started);
            if (end == Phase::Cancelled && carry.keeps) {
                // The next touch, anywhere, carries the tool on.
                touch(Phase::Began, {700, 300});
                touch(Phase::Moved, {700, 320});
                std::ostringstream moved;
                describe(running(), moved);
                EXPECT_NE(firstDifference(afterCancel, moved.str()), "") << "the kept tool did not follow the next touch";
                touch(Phase::Ended, {700, 320});
            }
            TearDown();
        }
        if (carry.keeps) {
            EXPECT_NE(firstDifference(afterLift, afterCancel), "");
        } else {
            EXPECT_EQ(firstDifference(afterLift, afterCancel), "");
            EXPECT_EQ(loopsAfterCancel, loopsAfterLift);
        }
    }
}

}  // namespace
