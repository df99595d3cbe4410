// The skeleton node: shared loading, advancing only while on stage, drawing
// by the node's transform and tint, and staying harmless when files fail.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/Texture2D.h"
#include "engine/render/Renderer.h"
#include "engine/services/Log.h"
#include "engine/widgets/SkeletonAnimation.h"
#include "tests/support/TestFolder.h"

using namespace eng;

namespace {

namespace fs = std::filesystem;

// One 40 x 20 box on the root, its bottom-left 10 units left of the origin.
const char* kAtlas = R"(page pet.png
region box 0 0 40 20
)";

// The box is placed by its centre, (10, 10), so at 40 x 20 it spans x from -10 to 30 and y from 0
// to 20. The slot colour FF8040C0 reads as red 255, green 128, blue 64, alpha 192. Eat lifts the
// root by 5 units, while Idle holds it at angle 0 and serves only to pass time.
const char* kSkeleton = R"({
  "bones": [{"name": "root"}],
  "slots": [{"name": "body", "bone": "root", "attachment": "box", "color": "FF8040C0"}],
  "attachments": {"box": {"x": 10, "y": 10}},
  "animations": {
    "Eat": {"duration": 0.5, "bones": {"root": {"translate": [{"time": 0, "x": 0, "y": 0},
                                                              {"time": 0.5, "x": 0, "y": 5}]}}},
    "Idle": {"duration": 1, "bones": {"root": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 0}]}}}
  }
})";

// One recorded draw call. The corners are copied because the caller's array need not outlive the
// call; the texture pointer is only borrowed.
struct DrawnQuad {
    Texture2D* texture;
    Vertex corners[4];
};

// Keeps quads in drawing order until a test clears them. Triangles and blend modes are dropped, so
// the counts in these tests speak for quads alone.
class QuadRecorder : public Renderer {
public:
    std::vector<DrawnQuad> quads;
    void drawQuad(Texture2D* texture, const Vertex (&corners)[4], BlendFunc) override {
        DrawnQuad q{texture, {}};
        std::copy(std::begin(corners), std::end(corners), q.corners);
        quads.push_back(q);
    }
    void drawTriangles(Texture2D*, const Vertex*, size_t, const uint16_t*, size_t, BlendFunc) override {}
};

// Runs each test against the process-wide director, with the three asset files written before a
// node asks for them.
class SkeletonNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        files.writePng("pet.png", 64, 32);
        json = files.write("pet.json", kSkeleton);
        atlas = files.write("pet.atlas", kAtlas);
        Log::setEcho(false);
        // Throws away lines left by earlier work, so that a test counts only its own.
        Log::takeLines();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        frame();
    }
    // The director and both caches outlive a test object, so they are emptied here; otherwise the
    // next test could meet data loaded from this one's folder.
    void TearDown() override {
        Director::getInstance()->end();
        SkeletonAnimation::purgeDataCache();
        // The cache keeps its textures until told; at exit they would leak.
        TextureCache::instance().removeAllTextures();
        Log::setEcho(true);
    }

    static void frames(int count) {
        for (int i = 0; i < count; ++i) frame();
    }
    // The step is fixed, so animation time depends on the number of frames and not on the clock:
    // 30 frames are half a second.
    static void frame() { Director::getInstance()->mainLoop(1.0f / 60); }

    SkeletonAnimation* pet(float scale = 1) { return SkeletonAnimation::createWithJsonFile(json, atlas, scale); }

    TestFolder files{"cradle-skeleton-node"};
    // Initialised from the folder object above, so it must stay declared after it.
    const fs::path& folder = files.path();
    std::string json, atlas;
    Scene* scene = nullptr;
};

TEST_F(SkeletonNodeTest, LoadsOncePerFileSetAndMeasuresTheSetupPose) {
    SkeletonAnimation* a = pet();
    SkeletonAnimation* b = pet();
    SkeletonAnimation* big = pet(2);
    EXPECT_TRUE(a->isLoaded());
    // Equal addresses prove that both nodes use one loaded copy. The scale is part of what tells
    // copies apart, so the doubled pet gets its own.
    EXPECT_EQ(&a->getState().data(), &b->getState().data());
    EXPECT_NE(&a->getState().data(), &big->getState().data());

    // The origin sits 10 in from the left of the 40-wide setup box.
    EXPECT_EQ(a->getAnchorPoint(), Vec2(0.25f, 0));
    EXPECT_EQ(a->setupBounds(), Rect(-10, 0, 40, 20));
    a->setPosition(100, 50);
    // The setup bounds shifted by the position: 100 - 10 = 90 and 50 + 0 = 50.
    EXPECT_EQ(a->getBoundingBox(), Rect(90, 50, 40, 20));
    EXPECT_EQ(a->getContentSize(), Size(40, 20));
    EXPECT_EQ(big->getContentSize(), Size(80, 40));
    EXPECT_EQ(a->getAnimationNames(), (std::vector<std::string>{"Eat", "Idle"}));
    EXPECT_EQ(a->getResourceName(), json);
    EXPECT_TRUE(Log::takeLines().empty());
}

// Eat lasts 0.5 s (30 frames); Idle loops over 1 s.
TEST_F(SkeletonNodeTest, AdvancesWithTheDirectorOnlyWhileRunning) {
    // Holds a reference of its own, because the node lives through many frames here without a
    // parent to keep it.
    RefPtr<SkeletonAnimation> node(pet());
    ASSERT_TRUE(node->setAnimation(1, "Eat", false));
    ASSERT_TRUE(node->addAnimation(1, "Idle", true));

    // One second is twice the length of Eat, so a node that advanced off stage would already be
    // playing Idle.
    frames(60);  // not on stage yet
    EXPECT_EQ(node->getCurrentAnimationName(1), "Eat");
    EXPECT_FALSE(node->isComplete(1));

    scene->addChild(node.get());
    frames(15);
    EXPECT_EQ(node->getCurrentAnimationName(1), "Eat");
    // 15 + 25 = 40 frames: Eat ended at 30, and Idle is 10 frames into its 60-frame loop.
    frames(25);
    EXPECT_EQ(node->getCurrentAnimationName(1), "Idle");
    EXPECT_FALSE(node->isComplete(1));

    node->removeFromParent();  // with clean-up
    // Two seconds would finish a whole Idle loop if the removed node still advanced.
    frames(120);
    EXPECT_FALSE(node->isComplete(1)) << "advanced while off stage";

    scene->addChild(node.get());
    // Idle goes on from frame 10 to frame 70, past the end of its first loop at 60. A looping
    // animation then counts as complete but stays current.
    frames(60);
    EXPECT_TRUE(node->isComplete(1)) << "stopped advancing after coming back";
    EXPECT_EQ(node->getCurrentAnimationName(1), "Idle");
}

// Quads arrive bottom-left, bottom-right, top-left, top-right in world units.
TEST_F(SkeletonNodeTest, DrawsByTheWorldTransform) {
    struct Case {
        const char* what;
        Vec2 parentAt, at;
        float scaleX, scaleY, rotation;
        Vec2 corners[4];
    };
    // The position places the skeleton's origin, not the box corner. Scaled: x runs from 200 - 10
    // * 2 = 180 to 200 + 30 * 2 = 260. Turned by 90 degrees, a point (x, y) goes to (y, -x), so
    // the bottom-left (-10, 0) becomes (0, 10) and lands at (200, 110).
    const Case cases[] = {
        {"placed", {0, 0}, {200, 100}, 1, 1, 0, {{190, 100}, {230, 100}, {190, 120}, {230, 120}}},
        {"under a moved parent", {50, 7}, {200, 100}, 1, 1, 0, {{240, 107}, {280, 107}, {240, 127}, {280, 127}}},
        {"mirrored", {0, 0}, {200, 100}, -1, 1, 0, {{210, 100}, {170, 100}, {210, 120}, {170, 120}}},
        {"scaled", {0, 0}, {200, 100}, 2, 0.5f, 0, {{180, 100}, {260, 100}, {180, 110}, {260, 110}}},
        {"turned clockwise", {0, 0}, {200, 100}, 1, 1, 90, {{200, 110}, {200, 70}, {220, 110}, {220, 70}}},
    };
    Node* parent = Node::create();
    scene->addChild(parent);
    SkeletonAnimation* node = pet();
    parent->addChild(node);
    QuadRecorder recorder;
    for (const Case& c : cases) {
        parent->setPosition(c.parentAt);
        node->setPosition(c.at);
        node->setScale(c.scaleX, c.scaleY);
        node->setRotation(c.rotation);
        recorder.quads.clear();
        Director::getInstance()->drawScene(recorder);
        // Stops the test here, since the checks below index the first quad.
        ASSERT_EQ(recorder.quads.size(), 1u) << c.what;
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(recorder.quads[0].corners[i].position.x, c.corners[i].x, 1e-3) << c.what << " corner " << i;
            EXPECT_NEAR(recorder.quads[0].corners[i].position.y, c.corners[i].y, 1e-3) << c.what << " corner " << i;
        }
    }
    // The box is the page's top-left 40 x 20 of 64 x 32, upright.
    const Vec2 uv[4] = {{0, 0.625f}, {0.625f, 0.625f}, {0, 0}, {0.625f, 0}};
    ASSERT_TRUE(recorder.quads[0].texture);
    EXPECT_EQ(recorder.quads[0].texture->getPixelsWide(), 64);
    // Both 40 / 64 and 20 / 32 give 0.625. The v coordinate grows down the image, so the bottom
    // corners carry the larger value.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(recorder.quads[0].corners[i].texCoord, uv[i]) << "corner " << i;
}

// The slot is tinted FF8040C0; the node's colour and opacity multiply it.
TEST_F(SkeletonNodeTest, TintsTheSlotColourByTheNodeColourAndOpacity) {
    struct Case {
        Color3B color;
        uint8_t opacity;
        Color4B expected;
    };
    // Each channel is the product divided by 255. In the second case alpha is 192 * 128 / 255,
    // about 96. Opacity touches alpha alone: at 0 the red, green and blue stay as they were.
    const Case cases[] = {
        {{255, 255, 255}, 255, {255, 128, 64, 192}},
        {{128, 255, 0}, 128, {128, 128, 0, 96}},
        {{255, 255, 255}, 0, {255, 128, 64, 0}},
    };
    SkeletonAnimation* node = pet();
    scene->addChild(node);
    QuadRecorder recorder;
    for (const Case& c : cases) {
        node->setColor(c.color);
        node->setOpacity(c.opacity);
        recorder.quads.clear();
        Director::getInstance()->drawScene(recorder);
        // A fully transparent node still sends its quad.
        ASSERT_EQ(recorder.quads.size(), 1u);
        for (const Vertex& v : recorder.quads[0].corners) {
            EXPECT_EQ(v.color, c.expected) << "opacity " << int(c.opacity) << " got " << int(v.color.r) << ","
                                           << int(v.color.g) << "," << int(v.color.b) << "," << int(v.color.a);
        }
    }
}

TEST_F(SkeletonNodeTest, FailedLoadGivesAnEmptyHarmlessNode) {
    std::string missing = (folder / "nobody.json").string();
    SkeletonAnimation* node = SkeletonAnimation::createWithJsonFile(missing, atlas);
    // A failed load returns a node without a skeleton, not null, so callers can go on using it.
    ASSERT_TRUE(node);
    auto lines = Log::takeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("nobody.json"), std::string::npos) << lines[0];

    EXPECT_FALSE(node->isLoaded());
    EXPECT_EQ(node->getContentSize(), Size(0, 0));
    EXPECT_EQ(node->getResourceName(), missing);
    scene->addChild(node);

    // Each refused request returns false and logs a line of its own, hence two lines below.
    EXPECT_FALSE(node->setAnimation(1, "Idle", true));
    EXPECT_FALSE(node->addAnimation(1, "Eat", false, 0.5f));
    lines = Log::takeLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("Idle"), std::string::npos) << lines[0];
    EXPECT_EQ(node->getCurrentAnimationName(1), "");
    // An empty track counts as complete, so code that waits for an animation to end does not wait
    // for ever.
    EXPECT_TRUE(node->isComplete(1));
    EXPECT_TRUE(node->getAnimationNames().empty());

    // Updating and drawing on stage must also cope with the absent skeleton.
    frames(10);
    QuadRecorder recorder;
    Director::getInstance()->drawScene(recorder);
    EXPECT_TRUE(recorder.quads.empty());
}

}  // namespace
