// Levels whose pictures and sounds come later (the web page's packs): the
// loading screen waits for a pack still on its way, with a bar in sight, and
// the level shows only once the pack is in; where every pack is there the
// six seconds go as always.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/GameSceneTest.h"

#include "engine/services/AssetPacks.h"
#include "engine/widgets/ProgressTimer.h"
#include "game/shell/Globals.h"
#include "game/shell/Loading_Screen.h"
#include "game/shell/RedirectView.h"
#include "game/toolkit/ActivityFrame.h"
#include "game/toolkit/LevelPacks.h"

using namespace eng;

namespace {

class LevelPacksTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        AssetPacks::instance().reset();
        AssetPacks::instance().setWantHandler([this](const std::string& name) { wanted.push_back(name); });
    }
    void TearDown() override {
        AssetPacks::instance().reset();
        GameSceneTest::TearDown();
    }
    static std::string screen() {
        auto* layer = dynamic_cast<GameLayer*>(running()->getChildren().front());
        return layer ? layer->className() : "";
    }
    // The bar in sight on the loading screen (the other one, far above the
    // screen, only keeps the six seconds), or null.
    static ProgressTimer* packBar() {
        for (Node* child : running()->getChildren().front()->getChildren()) {
            auto* back = dynamic_cast<Sprite*>(child);
            if (!back || back->getResourceName() != "Loading_ProgressBack.png" || back->getPositionY() > 768) continue;
            for (Node* bar : back->getChildren())
                if (auto* timer = dynamic_cast<ProgressTimer*>(bar)) return timer;
        }
        return nullptr;
    }
    std::vector<std::string> wanted;
};

TEST_F(LevelPacksTest, PacksNeverDeclaredAreReadyAndOnlyPendingOnesAreWanted) {
    AssetPacks& packs = AssetPacks::instance();
    EXPECT_TRUE(packs.isReady("level3"));
    EXPECT_DOUBLE_EQ(packs.fraction("level3"), 1.0);
    packs.want("level3");
    EXPECT_TRUE(wanted.empty());

    packs.expect("level3", 0.25);
    packs.expect("level3", 1.7);  // clamped, and still on its way
    EXPECT_FALSE(packs.isReady("level3"));
    EXPECT_DOUBLE_EQ(packs.fraction("level3"), 1.0);
    packs.want("level3");
    EXPECT_EQ(wanted, (std::vector<std::string>{"level3"}));

    packs.arrived("level3");
    EXPECT_TRUE(packs.isReady("level3"));
    packs.arrived("level4");  // never declared: nothing changes
    EXPECT_TRUE(packs.isReady("level4"));
}

// From the level map, the start (--level, ?level=) or after a level.
TEST_F(LevelPacksTest, ALevelWhosePackIsOnItsWayWaitsOnTheLoadingScreen) {
    struct Case {
        const char* name;
        bool fromLoadingScreen;  // else RedirectView straight from the map
        int whichLevel;
        int level;
        const char* scene;
    };
    const Case cases[] = {
        {"from the map", false, 3, 3, "SpaView"},
        {"to the map", false, 0, 0, "LevelScreen"},
        {"after level 4", true, 4, 5, "Mommy_Born"},
        {"after level 9", true, 9, 1, "Mommy_Eating"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wanted.clear();
        std::string pack = levelPackName(c.level);
        AssetPacks::instance().expect(pack, 0.25);
        WhichLevel = c.whichLevel;
        if (c.fromLoadingScreen) {
            start(Loading_Screen::createScene());
        } else {
            start(Scene::create());
            RedirectView(c.level);
            frames(1);
        }
        EXPECT_EQ(screen(), "Loading_Screen");
        EXPECT_EQ(wanted, std::vector<std::string>{pack});
        wait(8);
        EXPECT_EQ(screen(), "Loading_Screen");
        EXPECT_EQ(WhichLevel, c.whichLevel);
        ProgressTimer* bar = packBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_FLOAT_EQ(bar->getPercentage(), 25);

        AssetPacks::instance().expect(pack, 0.75);
        frames(1);
        EXPECT_FLOAT_EQ(bar->getPercentage(), 75);
        AssetPacks::instance().arrived(pack);
        frames(2);
        EXPECT_EQ(screen(), c.scene);
        EXPECT_EQ(WhichLevel, c.level);
        Director::getInstance()->end();
    }
}

TEST_F(LevelPacksTest, WithEveryPackThereTheLoadingScreenTakesItsSixSecondsWithoutABar) {
    WhichLevel = 4;
    start(Loading_Screen::createScene());
    EXPECT_EQ(packBar(), nullptr);
    EXPECT_TRUE(wanted.empty());
    wait(5.9f);
    EXPECT_EQ(screen(), "Loading_Screen");
    wait(0.2f);
    EXPECT_EQ(screen(), "Mommy_Born");
    EXPECT_EQ(WhichLevel, 5);

    RedirectView(0);
    frames(1);
    EXPECT_EQ(screen(), "LevelScreen");
}

}  // namespace
