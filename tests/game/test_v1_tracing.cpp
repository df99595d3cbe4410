// Level 8's number tracing (V1Tracing) on its own in a bare scene: what the
// strokes do to the drawing's pixels, the colours they show in, when the page
// is baked, the paint sound's pace, the Done button, and that a long drawing
// session leaves nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Image.h"
#include "engine/core/Ref.h"
#include "engine/core/Texture2D.h"
#include "engine/render/null/NullRenderer.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/Random.h"
#include "engine/widgets/ParticleSystem.h"
#include "engine/widgets/RenderTexture.h"
#include "game/baby/BabyPlaying.h"
#include "game/baby/V1Tracing.h"
#include "game/toolkit/ActivityFrame.h"
#include "game/toolkit/Helpers.h"
#include "tests/game/GameSceneTest.h"

using namespace eng;

namespace {

// Points on the blank page (640 x 480 around (673, 440)), in the tracing's
// own coordinates.
constexpr Vec2 kLeft{400, 300}, kRight{820, 300};
constexpr Vec2 kHigh{400, 560}, kHighRight{820, 560};
constexpr Vec2 kMiddle{400, 430}, kMiddleRight{820, 430};
// Left of the number's outline, which is drawn over the strokes.
constexpr float kBesideTheNumber = 430;
// Half the brush picture (60 units) at the pen's and the brush's scale.
constexpr float kPenRadius = 9, kBrushRadius = 30;

const Color4B kBlack{0, 0, 0, 255}, kRed{250, 0, 0, 255}, kGreen{58, 178, 0, 255};
// The blank page's own picture.
const Color4B kPage{250, 250, 250, 255};

float distanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 ab = b - a;
    float t = std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / (ab.x * ab.x + ab.y * ab.y), 0.0f, 1.0f);
    return p.distance(a + ab * t);
}

bool near(Color4B c, Color4B expected, int tolerance = 6) {
    auto close = [&](uint8_t x, uint8_t y) { return std::abs(int(x) - int(y)) <= tolerance; };
    return close(c.r, expected.r) && close(c.g, expected.g) && close(c.b, expected.b) && close(c.a, expected.a);
}

class V1TracingTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        Scene* scene = Scene::create();
        tracing = createLayer<V1Tracing>();
        scene->addChild(tracing);
        start(scene);
        wait(2.1f);  // the listeners come 2 s after the start
    }

    // Where a point of the tracing shows in the bare scene (it is at scale 0.8).
    Vec2 onScreen(Vec2 inTracing) const { return tracing->convertToWorldSpace(inTracing); }

    void stroke(Vec2 from, Vec2 to, int moves = 10) { drag(onScreen(from), onScreen(to), moves); }

    static std::vector<Sprite*> sprites(const std::string& image, Node* node) {
        std::vector<Sprite*> found;
        std::function<void(Node*)> walk = [&](Node* n) {
            if (auto* s = dynamic_cast<Sprite*>(n); s && s->getResourceName() == image) found.push_back(s);
            for (Node* child : n->getChildren()) walk(child);
        };
        walk(node);
        return found;
    }
    Sprite* doneButton() const { return findSprite("Done_btn.png", tracing); }
    Sprite* panelItem(int i) const { return findSprite("V1_PanelItem" + std::to_string(i) + ".png", tracing); }
    // The shown thumbs belong to the tool chosen; thumb c of the pen is
    // "V1_ThumbColor1_Front.png" number c.
    Sprite* thumb(int tool, int c) const {
        return sprites("V1_ThumbColor" + std::to_string(tool) + "_Front.png", tracing)[c - 1];
    }
    // The thumb's box in the tracing's coordinates (the tray is turned).
    Rect thumbBox(int tool, int c) const {
        Sprite* t = thumb(tool, c);
        return t->getParent()->getNodeToParentTransform().applyToRect(t->getBoundingBox());
    }
    void tapInTracing(Vec2 p) { tap(onScreen(p)); }
    void chooseColour(int tool, int c) {
        Rect box = thumbBox(tool, c);
        tapInTracing({box.getMidX(), box.getMidY()});
        wait(0.3f);  // the thumb's bounce
    }
    void chooseTool(int item) {
        Sprite* it = panelItem(item);
        tap(tracing->convertToWorldSpace(it->getPosition()));
        wait(0.6f);  // the tray's move and the thumbs growing
    }
    // The page under the drawing: the second "V1_Page1.png".
    Sprite* colourPage() const { return sprites("V1_Page1.png", tracing)[1]; }

    RenderTexture* drawing() const {
        for (Node* child : tracing->getChildren())
            if (auto* rt = dynamic_cast<RenderTexture*>(child)) return rt;
        return nullptr;
    }
    static Image pixelsOf(RenderTexture* rt) {
        Image image;
        image.width = rt->getPixelsWide();
        image.height = rt->getPixelsHigh();
        EXPECT_TRUE(rt->readPixels(image.rgba));
        return image;
    }
    // Where the drawing texture's bottom-left pixel lies in the tracing (it
    // covers the page only).
    Vec2 drawingOrigin() const {
        RenderTexture* rt = drawing();
        return rt->getPosition() - Vec2{rt->getPixelsWide() * 0.5f, rt->getPixelsHigh() * 0.5f};
    }
    // What the screen shows at a point of the tracing.
    Color4B shownAt(Vec2 p) {
        RenderTexture* screen = RenderTexture::create(1300, 768);
        screen->beginWithClear(0, 0, 0, 1);
        running()->visit();
        screen->end();
        Image image = pixelsOf(screen);
        Vec2 w = onScreen(p);
        return image.at(static_cast<int>(w.x), image.height - 1 - static_cast<int>(w.y));
    }

    V1Tracing* tracing = nullptr;
};

// --- Strokes --------------------------------------------------------------

TEST_F(V1TracingTest, StrokeCutsThePageUnderItAndNowhereElse) {
    struct Case {
        const char* name;
        int tool;  // 0: as the tracing starts (the pen)
        Vec2 from, to;
        int moves;
        float radius;  // 0: no mark at all
    } cases[] = {
        {"pen at the start", 0, kLeft, kRight, 10, kPenRadius},
        {"brush", 2, kHigh, kHighRight, 10, kBrushRadius},
        {"slanted pen", 1, kLeft, {700, 640}, 7, kPenRadius},
        // Moves of one unit are too slow to leave a mark.
        {"very slow", 1, kMiddle, kMiddle + Vec2{7.6f, 0}, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.tool) chooseTool(c.tool);
        Image before = pixelsOf(drawing());
        stroke(c.from, c.to, c.moves);
        Image after = pixelsOf(drawing());
        ASSERT_EQ(before.rgba.size(), after.rgba.size());
        int cutTooLittle = 0, changedElsewhere = 0;
        Vec2 origin = drawingOrigin();
        for (int row = 0; row < after.height; ++row) {
            for (int x = 0; x < after.width; ++x) {
                Vec2 p = origin + Vec2{x + 0.5f, after.height - 0.5f - row};
                float d = c.radius > 0 ? distanceToSegment(p, c.from, c.to) : 1e9f;
                Color4B was = before.at(x, row), now = after.at(x, row);
                if (d < c.radius - 2 && was.a == 255 && now.a > 10) ++cutTooLittle;
                if (d > c.radius + 3 && !(was == now)) ++changedElsewhere;
            }
        }
        EXPECT_EQ(cutTooLittle, 0);
        EXPECT_EQ(changedElsewhere, 0);
        wait(0.3f);
    }
}

TEST_F(V1TracingTest, StrokesShowInTheColourChosenBeforeThemAndKeepIt) {
    const float x = kBesideTheNumber;
    stroke(kLeft, kRight);  // before any colour: black
    EXPECT_TRUE(near(shownAt({x, 300}), kBlack));
    chooseColour(1, 1);
    EXPECT_TRUE(near(shownAt({x, 300}), kBlack));
    stroke(kHigh, kHighRight);
    chooseColour(1, 3);
    stroke(kMiddle, kMiddleRight);
    EXPECT_TRUE(near(shownAt({x, 300}), kBlack));
    EXPECT_TRUE(near(shownAt({x, 560}), kRed));
    EXPECT_TRUE(near(shownAt({x, 430}), kGreen));
    EXPECT_TRUE(near(shownAt({x, 370}), kPage));  // between the strokes

    // Clear gives the blank page back, and drawing waits for a colour.
    tapInTracing(panelItem(3)->getPosition());
    wait(0.6f);
    EXPECT_TRUE(near(shownAt({x, 300}), kPage));
    stroke(kLeft, kRight);
    EXPECT_TRUE(near(shownAt({x, 300}), kPage));
}

// A bake flattens the drawing into the spare picture and takes it back,
// clearing each first; the null renderer counts the clears.
TEST_F(V1TracingTest, OnlyANewColourOrClearBakes) {
    Director::getInstance()->end();
    NullRenderer counter;
    Renderer::useForRenderTextures(&counter);
    SetUp();
    constexpr size_t kBake = 2;
    struct Step {
        const char* name;
        std::function<void()> act;
        size_t clears;
    } steps[] = {
        {"a stroke", [&] { stroke(kLeft, kRight); }, 0},
        {"colour 2", [&] { chooseColour(1, 2); }, kBake},
        {"colour 2 again", [&] { chooseColour(1, 2); }, 0},
        {"the brush", [&] { chooseTool(2); }, 0},
        {"colour 2 of the brush", [&] { chooseColour(2, 2); }, 0},
        {"colour 4", [&] { chooseColour(2, 4); }, kBake},
        // The blank page alone: a blank drawing needs no bake.
        {"clear", [&] { tapInTracing(panelItem(3)->getPosition()); wait(0.6f); }, 1},
        {"colour 3 on the blank page", [&] { chooseTool(1); chooseColour(1, 3); }, 0},
        {"a stroke and colour 5", [&] { stroke(kLeft, kRight); chooseColour(1, 5); }, kBake},
    };
    size_t madeAtStart = counter.getCounts().targetsMade, madeAtFirstBake = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        size_t before = counter.getCounts().clears;
        s.act();
        EXPECT_EQ(counter.getCounts().clears - before, s.clears);
        if (!madeAtFirstBake && s.clears == kBake) madeAtFirstBake = counter.getCounts().targetsMade;
    }
    // The spare picture is made by the first bake at the latest, and every
    // later bake reuses it.
    EXPECT_LE(madeAtFirstBake, madeAtStart + 1);
    EXPECT_EQ(counter.getCounts().targetsMade, madeAtFirstBake);
    Director::getInstance()->end();
    Renderer::useForRenderTextures(nullptr);
}

TEST_F(V1TracingTest, PaintSoundPlaysAtMostOnceEvery073Seconds) {
    touch(Phase::Began, onScreen(kLeft));
    effects();
    std::vector<int> soundFrames;
    for (int frame = 0; frame < 200; ++frame) {
        touch(Phase::Moved, onScreen(kLeft + Vec2{static_cast<float>(frame % 2 ? 40 : 0), 0}));
        for (const std::string& e : effects())
            if (e == "color paint.mp3") soundFrames.push_back(frame);
    }
    touch(Phase::Ended, onScreen(kLeft));
    // 0.73 s is 43.8 frames: again on the 44th frame after.
    ASSERT_EQ(soundFrames.size(), 5u);
    for (size_t i = 1; i < soundFrames.size(); ++i) EXPECT_EQ(soundFrames[i] - soundFrames[i - 1], 44);
}

// --- Done, sparkles and the back key ----------------------------------------

TEST_F(V1TracingTest, DoneShowsOnceDrawnStaysAfterClearAndFinishesTheStage) {
    EXPECT_EQ(doneButton()->getOpacity(), 0);
    Rect done = doneButton()->getBoundingBox();
    tapInTracing({done.getMidX(), done.getMidY()});  // hidden: nothing
    EXPECT_EQ(babyPlayingItem, 1);
    stroke(kLeft, kRight);
    EXPECT_EQ(doneButton()->getOpacity(), 255);
    tapInTracing(panelItem(3)->getPosition());  // clear
    wait(0.6f);
    EXPECT_EQ(doneButton()->getOpacity(), 255);

    tapInTracing({done.getMidX(), done.getMidY()});
    EXPECT_EQ(babyPlayingItem, 2);
    // Touches rest for a second; the hand-back finds no playroom here and
    // does nothing.
    tapInTracing({done.getMidX(), done.getMidY()});
    EXPECT_EQ(babyPlayingItem, 2);
    wait(1.2f);
    EXPECT_EQ(running()->getChildren().size(), 1u);
}

// The Done button lies over some colour thumbs; there a tap is a colour.
TEST_F(V1TracingTest, TapWhereDoneCoversAColourThumbChoosesTheColour) {
    stroke(kLeft, kRight);
    chooseTool(1);  // the tray moves to where the pen's thumbs are
    Rect done = doneButton()->getBoundingBox();
    int covered = 0;
    for (int c = 1; c <= 5 && !covered; ++c)
        if (thumbBox(1, c).intersectsRect(done)) covered = c;
    ASSERT_NE(covered, 0) << "the Done button covers no thumb on this screen";
    Rect t = thumbBox(1, covered);
    Vec2 both{(std::max(t.getMinX(), done.getMinX()) + std::min(t.getMaxX(), done.getMaxX())) / 2,
              (std::max(t.getMinY(), done.getMinY()) + std::min(t.getMaxY(), done.getMaxY())) / 2};
    tapInTracing(both);
    wait(0.3f);
    EXPECT_EQ(babyPlayingItem, 1);
    EXPECT_EQ(colourPage()->getColor(), thumb(1, covered)->getChildren()[0]->getColor());
}

TEST_F(V1TracingTest, SparklesOnlyOnThePageAtMostEveryFifthOfASecondAndNotAfterBack) {
    auto sparkles = [&] {
        std::vector<Node*> shown;
        for (Node* child : tracing->getChildren())
            if (dynamic_cast<ParticleSystem*>(child)) shown.push_back(child);
        return shown;
    };
    struct Case {
        const char* name;
        std::function<void()> act;
        int sparkles;
    } cases[] = {
        {"tap on the page", [&] { tapInTracing(kMiddle); }, 1},
        {"again at once", [&] { tapInTracing(kMiddle); }, 0},
        {"off the page, later", [&] { wait(0.3f); tapInTracing({200, 100}); }, 0},
        {"on the page after back",
         [&] {
             Director::getInstance()->getEventDispatcher()->dispatchKey(KeyCode::KEY_BACK, true);
             Director::getInstance()->getEventDispatcher()->dispatchKey(KeyCode::KEY_BACK, false);
             wait(1.0f);
             tapInTracing(kMiddle);
         },
         0},
        {"two seconds after back", [&] { wait(1.1f); tapInTracing(kMiddle); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Node*> before = sparkles();
        c.act();
        std::vector<Node*> after = sparkles();
        EXPECT_EQ(std::count_if(after.begin(), after.end(),
                                [&](Node* n) { return std::find(before.begin(), before.end(), n) == before.end(); }),
                  c.sparkles);
    }
}

// The playroom's three stages of the tracing draw on the pictures the first
// tracing made, and each stage starts on the blank page.
TEST_F(V1TracingTest, StagesInThePlayroomShareOnePaperAndEachStartsBlank) {
    RenderTexture* first = drawing();
    KeyValueStore& store = KeyValueStore::instance();
    store.setBoolForKey("WatchAdLevel3", true);
    start(BabyPlaying::createScene());
    wait(2.1f);
    auto stage = [] { return running()->getChildren().at(0)->getChildByTag(100); };
    tap(running()->getChildren().at(0)->convertToWorldSpace({1153, 265}));
    wait(1.5f + 0.5f + 2.1f);
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE("stage " + std::to_string(n));
        tracing = dynamic_cast<V1Tracing*>(stage());
        ASSERT_NE(tracing, nullptr);
        EXPECT_EQ(drawing(), first);
        Vec2 mark = kMiddle + Vec2{50, 0} - drawingOrigin();
        auto alphaAtMark = [&] {
            Image picture = pixelsOf(drawing());
            return picture.at(static_cast<int>(mark.x), picture.height - 1 - static_cast<int>(mark.y)).a;
        };
        EXPECT_EQ(alphaAtMark(), 255) << "the last stage's strokes are still on the page";
        stroke(kMiddle, kMiddleRight);
        EXPECT_EQ(alphaAtMark(), 0);
        Rect done = doneButton()->getBoundingBox();
        tapInTracing({done.getMidX(), done.getMidY()});
        wait(0.5f + 1.5f + 0.5f + 2.1f);
    }
    EXPECT_EQ(babyPlayingItem, 1);  // the area is won
    store.clear();
}

// Every stroke draws stamps and every new colour a flattened copy; none of
// them may stay behind.
TEST_F(V1TracingTest, LongDrawingSessionKeepsMemoryFlat) {
    auto round = [&](int i) {
        stroke(kLeft + Vec2{0, static_cast<float>(i % 7) * 40}, kRight, 20);
        chooseColour(1, 1 + i % 5);
        tapInTracing(kMiddle);
    };
    // The same sparkles whatever ran before: the first rounds load the
    // pictures of both kinds, which stay cached.
    Random::shared().seed(1);
    for (int i = 0; i < 3; ++i) round(i);
    wait(1.0f);
    size_t settled = Ref::liveCount();
    for (int i = 3; i < 60; ++i) round(i);
    wait(1.0f);
    EXPECT_EQ(Ref::liveCount(), settled);
}

// The playroom uploads the tracing's pictures this way, ahead of its first
// opening.
TEST_F(V1TracingTest, PicturesPreparedAheadUploadOneAFrame) {
    std::vector<RefPtr<Texture2D>> pictures;
    for (int i = 0; i < 3; ++i) pictures.emplace_back(Texture2D::createWithImage("ahead", Image::blank(4, 4)));
    auto uploaded = [&] {
        return std::count_if(pictures.begin(), pictures.end(), [](auto& p) { return p->getBackendTexture() != nullptr; });
    };
    prepareAhead(tracing, pictures);
    EXPECT_EQ(uploaded(), 0);
    for (int frame = 1; frame <= 3; ++frame) {
        frames(1);
        EXPECT_EQ(uploaded(), frame);
    }
    EXPECT_FALSE(tracing->isScheduled("prepare ahead"));
}

}  // namespace
