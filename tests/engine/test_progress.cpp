// Progress bars: which part of the picture shows for a midpoint, a change
// rate and a percentage, and that actions drive them like any node.
#include <gtest/gtest.h>

#include <vector>

#include "engine/actions/IntervalActions.h"
#include "engine/actions/ProgressTo.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/core/Texture2D.h"
#include "engine/render/Renderer.h"
#include "engine/widgets/ProgressTimer.h"
#include "tests/engine/SceneTest.h"

using namespace eng;

namespace {

// Keeps every quad drawn.
class QuadRecorder : public Renderer {
public:
    // The corners are copied because the array belongs to the caller of drawQuad. Their order, as
    // the tests index them, is bottom left, bottom right, top left, top right.
    struct Quad {
        Texture2D* texture;
        Vertex corners[4];
    };
    std::vector<Quad> quads;
    void drawQuad(Texture2D* t, const Vertex (&q)[4], BlendFunc) override {
        quads.push_back({t, {q[0], q[1], q[2], q[3]}});
    }
    // Triangles are dropped, so a bar drawn that way would show up as a missing quad.
    void drawTriangles(Texture2D*, const Vertex*, size_t, const uint16_t*, size_t, BlendFunc) override {}
};

class ProgressTest : public SceneTest {
protected:
    void SetUp() override {
        // Runs first, because the scene used below is not made here.
        SceneTest::SetUp();
        // The bar shows the bottom-right quarter of a 200x100 image, so the
        // texture coordinates have to follow the sprite's rectangle.
        texture = Texture2D::createPlaceholder("ME_Juice_GlassJuice2.png", 200, 100);
        bar = ProgressTimer::create(Sprite::createWithTexture(texture, {100, 50, 100, 50}));
        bar->setType(ProgressTimer::Type::BAR);
        bar->setPosition(200, 100);  // centred: the corner is at (150, 75)
        scene->addChild(bar);
    }
    // Each call hands back a new recorder holding a single drawing of the scene, so quads of an
    // earlier state cannot mix in. Time does not advance.
    QuadRecorder drawn() {
        QuadRecorder r;
        Director::getInstance()->drawScene(r);
        return r;
    }

    Texture2D* texture = nullptr;
    ProgressTimer* bar = nullptr;
};

TEST_F(ProgressTest, TakesTheSpritesSizeAndPicture) {
    EXPECT_EQ(bar->getContentSize(), Size(100, 50));
    EXPECT_EQ(bar->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(bar->getResourceName(), "ME_Juice_GlassJuice2.png");
    EXPECT_EQ(bar->getPercentage(), 0);
    // Swapping the sprite has to replace both the size and the resource name taken from the first
    // one.
    bar->setSprite(Sprite::createWithTexture(Texture2D::createPlaceholder("Loading_Progress.png", 30, 40)));
    EXPECT_EQ(bar->getContentSize(), Size(30, 40));
    EXPECT_EQ(bar->getResourceName(), "Loading_Progress.png");
}

// The expected rectangles follow one rule per axis. With rate 1 the shown length is size * percent
// / 100 and it starts at midpoint * (size - length); with rate 0 the axis shows in full. "From the
// top" at 40 percent gives a height of 50 * 0.4 = 20 starting at 1 * (50 - 20) = 30.
TEST_F(ProgressTest, ShownRectangleFollowsMidpointRateAndPercentage) {
    struct Case {
        const char* label;
        Vec2 midpoint, rate;
        float percent;
        // What the bar keeps after limiting the request to 0..100: 105 becomes 100 and -10 becomes
        // 0.
        float stored;
        Rect shown;  // in the bar's own space; empty = nothing drawn
    } cases[] = {
        {"glass half full", {0.5f, 0}, {0, 1}, 50, 50, {0, 0, 100, 25}},
        {"glass asked for 105", {0.5f, 0}, {0, 1}, 105, 100, {0, 0, 100, 50}},
        {"glass below empty", {0.5f, 0}, {0, 1}, -10, 0, {}},
        {"glass empty", {0.5f, 0}, {0, 1}, 0, 0, {}},
        {"loading bar", {0, 0}, {0, 1}, 30, 30, {0, 0, 100, 15}},
        {"gel from the left", {0, 1}, {1, 0}, 25, 25, {0, 0, 25, 50}},
        {"from the right", {1, 0.5f}, {1, 0}, 25, 25, {75, 0, 25, 50}},
        {"from the centre", {0.5f, 0.5f}, {1, 0}, 50, 50, {25, 0, 50, 50}},
        {"from the top", {0.5f, 1}, {0, 1}, 40, 40, {0, 30, 100, 20}},
        {"both axes", {0.5f, 0.5f}, {1, 1}, 50, 50, {25, 12.5f, 50, 25}},
    };
    const Vec2 corner{150, 75};
    for (const Case& c : cases) {
        // All three settings are written for each case, since the same bar carries its state from
        // one to the next.
        bar->setMidpoint(c.midpoint);
        bar->setBarChangeRate(c.rate);
        bar->setPercentage(c.percent);
        EXPECT_EQ(bar->getPercentage(), c.stored) << c.label;
        QuadRecorder r = drawn();
        // A default rectangle has no width and marks the cases where not even a flat quad may be
        // drawn.
        if (c.shown.size.width == 0) {
            EXPECT_TRUE(r.quads.empty()) << c.label;
            continue;
        }
        ASSERT_EQ(r.quads.size(), 1u) << c.label;
        EXPECT_EQ(r.quads[0].texture, texture) << c.label;
        // Listed in the order of the recorded corners, so index i means the same corner in both.
        const Vec2 local[4] = {{c.shown.getMinX(), c.shown.getMinY()}, {c.shown.getMaxX(), c.shown.getMinY()},
                               {c.shown.getMinX(), c.shown.getMaxY()}, {c.shown.getMaxX(), c.shown.getMaxY()}};
        for (int i = 0; i < 4; ++i) {
            const Vertex& v = r.quads[0].corners[i];
            EXPECT_NEAR(v.position.x, corner.x + local[i].x, 1e-3) << c.label << " corner " << i;
            EXPECT_NEAR(v.position.y, corner.y + local[i].y, 1e-3) << c.label << " corner " << i;
            // Cut together with the position: x 100..200 and rows 50..100
            // of the image, rows counted from the top.
            EXPECT_NEAR(v.texCoord.x, (100 + local[i].x) / 200, 1e-5) << c.label << " corner " << i;
            // For "from the top", y 30..50 becomes 0.7..0.5, which is rows 70 up to 50 of the
            // image.
            EXPECT_NEAR(v.texCoord.y, (100 - local[i].y) / 100, 1e-5) << c.label << " corner " << i;
        }
    }
}

TEST_F(ProgressTest, ActionsDriveThePercentageAndOpacity) {
    bar->setMidpoint({0.5f, 0});
    bar->setBarChangeRate({0, 1});
    bar->setPercentage(100);
    bar->runAction(ProgressTo::create(1.0f, 0));  // the glass empties from the top
    bar->runAction(FadeTo::create(1.0f, 0));
    // Half of the one-second actions, so both the percentage and the opacity should be halfway.
    frames(30);
    EXPECT_NEAR(bar->getPercentage(), 50, 0.5);
    QuadRecorder r = drawn();
    ASSERT_EQ(r.quads.size(), 1u);
    EXPECT_NEAR(r.quads[0].corners[0].position.y, 75, 1e-3);  // bottom stays
    // Corner 2 is the top left: half of the height of 50 still shows.
    EXPECT_NEAR(r.quads[0].corners[2].position.y, 75 + 25, 0.5);
    // Half of 255 is 127.5; the tolerance covers rounding and the exact moment of the step.
    EXPECT_NEAR(r.quads[0].corners[0].color.a, 128, 2);
    frames(30);
    // Compared exactly: a finished action has to land on its target, not merely close to it.
    EXPECT_EQ(bar->getPercentage(), 0);
    EXPECT_TRUE(drawn().quads.empty());
}

}  // namespace
