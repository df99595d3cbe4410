// Level 2 (Dressup and its face popup): when the level counts as done, and
// an asset set whose item families have holes.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Sprite.h"
#include "game/mother/Dressup.h"
#include "game/mother/DressupPopup.h"
#include "tests/game/GameSceneTest.h"
#include "tests/support/TestFolder.h"

using namespace eng;

namespace {

constexpr Vec2 kFacePopupThumb{207, 630};

// Category c's thumb in the side panel (c = 0..5).
Vec2 categoryThumb(int c) { return {207, 90.0f + 108 * c}; }

class DressupTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        WhichLevel = 2;
    }

    // The centre on screen of the first node showing `image`.
    static Vec2 centreOnScreen(const std::string& image) {
        Sprite* sprite = findSprite(image);
        EXPECT_NE(sprite, nullptr) << image;
        return sprite ? sprite->convertToWorldSpace(centreOf(sprite)) : Vec2{};
    }
    static Vec2 centreOf(const Node* node) {
        Size s = node->getContentSize();
        return {s.width / 2, s.height / 2};
    }
    static bool shownWithAncestors(const Node* node) {
        for (; node; node = node->getParent())
            if (!node->isVisible()) return false;
        return true;
    }
    static bool nextShown() {
        Sprite* next = findSprite("Setting_Next.png");
        return next && shownWithAncestors(next);
    }
    // Opens a category of the side panel and lets its list settle.
    static void openCategory(int c) {
        tap(categoryThumb(c));
        wait(1.2f);
    }
    // Taps an item thumb of the category on show, by its picture.
    static void tapItem(const std::string& thumb) {
        tap(centreOnScreen(thumb));
        wait(0.1f);
    }
    static int count(const std::vector<std::string>& files, const std::string& file) {
        return static_cast<int>(std::count(files.begin(), files.end(), file));
    }
    static std::vector<std::string> logLines() { return Log::takeLines(); }
    static bool logged(const std::vector<std::string>& lines, const std::string& part) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
};

// The level is done on the first item put on once categories 0..4 are all
// opened (4 is open from the start); the face popup never counts.
TEST_F(DressupTest, CompletesOnlyOnAnItemPutOnAfterEveryCategoryWasOpened) {
    struct Case {
        const char* what;
        std::function<void()> play;
        bool done;
    } cases[] = {
        {"an item at the start", [] { tapItem("DV_ThumbItem_5_4.png"); }, false},
        {"three categories, then an item",
         [] {
             for (int c : {0, 1, 2}) openCategory(c);
             tapItem("DV_ThumbItem_3_2.png");
         },
         false},
        {"an item, then every category but no item after",
         [] {
             tapItem("DV_ThumbItem_5_4.png");
             for (int c : {0, 1, 2, 3}) openCategory(c);
         },
         false},
        {"three categories and the face popup, then an item",
         [] {
             for (int c : {0, 1, 2}) openCategory(c);
             tap(kFacePopupThumb);
             wait(1);
             // The popup cannot be closed before it is done: take it away.
             for (Node* child : running()->getChildren()[0]->getChildren())
                 if (dynamic_cast<DressupPopup*>(child)) child->removeFromParent();
             frames(1);
             tapItem("DV_ThumbItem_3_2.png");
         },
         false},
        {"every category in another order, then an item",
         [] {
             for (int c : {3, 1, 0, 2}) openCategory(c);
             tapItem("DV_ThumbItem_3_2.png");
         },
         true},
        {"every category, reopened, then an item of an earlier one",
         [] {
             for (int c : {0, 1, 2, 3, 1}) openCategory(c);
             tapItem("DV_ThumbItem_2_3.png");
         },
         true},
    };
    for (const Case& c : cases) {
        start(Dressup::createScene());
        wait(1.6f);
        c.play();
        wait(1.2f);
        EXPECT_EQ(nextShown(), c.done) << c.what;
        EXPECT_EQ(count(effects(), "cheer.mp3"), c.done ? 1 : 0) << c.what;
        Director::getInstance()->end();
    }
}

TEST_F(DressupTest, LaterItemsKeepDressingButCompleteNoMore) {
    start(Dressup::createScene());
    wait(1.6f);
    for (int c : {0, 1, 2, 3}) openCategory(c);
    tapItem("DV_ThumbItem_4_2.png");
    wait(4);
    EXPECT_TRUE(nextShown());
    EXPECT_EQ(count(effects(), "cheer.mp3"), 1);

    tapItem("DV_ThumbItem_4_9.png");
    openCategory(0);
    tapItem("DV_ThumbItem_1_5.png");
    wait(1.2f);
    std::vector<std::string> after = effects();
    EXPECT_EQ(count(after, "cheer.mp3"), 0);
    EXPECT_EQ(count(after, "PARTICLE.mp3"), 2);
    ASSERT_NE(findSprite("DV_UseItem_4_9.png"), nullptr);
    ASSERT_NE(findSprite("DV_UseItem_1_5.png"), nullptr);
    EXPECT_TRUE(nextShown());
}

// An asset set whose numbered families have holes: the placeholder pack,
// linked file by file, without the pictures listed.
class DressupWithHolesTest : public DressupTest {
protected:
    void withHoles(const std::vector<std::string>& missing) {
        for (const auto& entry : std::filesystem::directory_iterator(CRADLE_ASSET_DIR)) {
            std::string name = entry.path().filename().string();
            if (std::find(missing.begin(), missing.end(), name) == missing.end())
                std::filesystem::create_symlink(entry.path(), pack.path() / name);
        }
        FileUtils::instance().setSearchPaths({pack.path().string()});
    }
    TestFolder pack{"cradle-dressup-holes"};
};

TEST_F(DressupWithHolesTest, MissingPicturesAreSkippedAndTheLayerStaysAsItWas) {
    withHoles({
        "DV_UseItem_1_0.png", "DV_UseItem_1_1.png",  // category 0 has no starting layer
        "DV_UseItem_2_0.png",                        // category 1 starts with item 1
        "DV_ThumbItem_4_3.png",                      // a thumb gone from category 3
        "DV_UseItem_4_5.png",                        // a thumb without its worn picture
        "DV_UseItem_Popup_1_4.png",                  // a face item the level lacks
        "DVP_UseItem_2_0.png", "DVP_UseItem_2_1.png",
    });
    Director::getInstance()->runWithScene(Dressup::createScene());
    frames(1);
    std::vector<std::string> lines = logLines();
    EXPECT_TRUE(logged(lines, "DV_UseItem_1_0.png and DV_UseItem_1_1.png")) << "no line for the empty layer";
    EXPECT_NE(findSprite("DV_UseItem_2_1.png"), nullptr);
    wait(1.6f);

    // Category 3's list closes up over the missing thumb.
    openCategory(3);
    std::vector<float> heights;
    for (const char* thumb : {"DV_ThumbItem_4_0.png", "DV_ThumbItem_4_2.png", "DV_ThumbItem_4_4.png"})
        heights.push_back(findSprite(thumb)->getParent()->getPositionY());
    EXPECT_EQ(heights, (std::vector<float>{59, 169, 279}));

    // Item 5 has no worn picture: category 3 keeps item 0, with one line.
    audio().takeRecord();
    tapItem("DV_ThumbItem_4_5.png");
    Sprite* worn = findSprite("DV_UseItem_4_0.png");
    ASSERT_NE(worn, nullptr);
    EXPECT_TRUE(worn->isVisible());
    lines = logLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("DV_UseItem_4_5.png") != std::string::npos; }),
              1);
    EXPECT_EQ(count(effects(), "PARTICLE.mp3"), 1);

    // The empty starting layer of category 0 takes the first item put on.
    openCategory(0);
    tapItem("DV_ThumbItem_1_2.png");
    Sprite* dressed = findSprite("DV_UseItem_1_2.png");
    ASSERT_NE(dressed, nullptr);
    EXPECT_EQ(dressed->getPosition(), Vec2(695, 494));
    EXPECT_EQ(dressed->getLocalZOrder(), 8);

    // In the popup: its own empty layer, and a face item the level lacks.
    tap(kFacePopupThumb);
    wait(1);
    EXPECT_TRUE(logged(logLines(), "DVP_UseItem_2_0.png and DVP_UseItem_2_1.png"));
    tapItem("DVP_ThumbItem_1_4.png");
    EXPECT_NE(findSprite("DVP_UseItem_1_4.png"), nullptr);
    EXPECT_NE(findSprite("DV_UseItem_Popup_1_0.png"), nullptr);
    EXPECT_TRUE(logged(logLines(), "DV_UseItem_Popup_1_4.png"));
    tap(centreOnScreen("DVP_MainThumb_2.png"));
    wait(1.2f);
    tapItem("DVP_ThumbItem_2_3.png");
    EXPECT_NE(findSprite("DVP_UseItem_2_3.png"), nullptr);
    EXPECT_NE(findSprite("DV_UseItem_Popup_2_3.png"), nullptr);
}

}  // namespace
