// The node tree: geometry, ordering, lookup and removal.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/core/Texture2D.h"
#include "engine/render/Renderer.h"
#include "tests/engine/SceneTest.h"

using namespace eng;

namespace {

class NodeTest : public SceneTest {
protected:
    void frame() { frames(1); }

    // A sprite with a placeholder picture of the given size.
    static Sprite* box(float w, float h) {
        return Sprite::createWithTexture(Texture2D::createPlaceholder("box", int(w), int(h)));
    }
};

// Records the order in which sprites draw.
class OrderRecorder : public Renderer {
public:
    std::vector<float> widths;
    void drawQuad(Texture2D*, const Vertex (&q)[4], BlendFunc) override { widths.push_back(q[1].position.x - q[0].position.x); }
    void drawTriangles(Texture2D*, const Vertex*, size_t, const uint16_t*, size_t, BlendFunc) override {}
};

TEST_F(NodeTest, BoundingBoxIsOwnContentAndIncludesEdges) {
    Sprite* s = box(100, 50);
    s->setPosition(200, 100);
    s->addChild(box(1000, 1000));  // children do not widen the box
    scene->addChild(s);
    Rect b = s->getBoundingBox();
    EXPECT_EQ(b, Rect(150, 75, 100, 50));
    struct Case { Vec2 p; bool inside; } cases[] = {
        {{150, 75}, true}, {{250, 125}, true}, {{250, 100}, true}, {{150.0f - 0.01f, 100}, false},
        {{200, 125.01f}, false}, {{200, 100}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(b.containsPoint(c.p), c.inside) << c.p.x << "," << c.p.y;
}

TEST_F(NodeTest, RectAndCircleTestsIncludeEdges) {
    Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.intersectsRect(Rect(10, 10, 5, 5)));   // corners touch
    EXPECT_FALSE(r.intersectsRect(Rect(10.01f, 0, 5, 5)));
    EXPECT_TRUE(r.intersectsCircle({15, 5}, 5));          // circle touches the right edge
    EXPECT_FALSE(r.intersectsCircle({15.01f, 5}, 5));
    EXPECT_TRUE(r.intersectsCircle({5, 5}, 1));            // inside
    EXPECT_FALSE(r.intersectsCircle({14, 14}, 5));         // near a corner but outside
}

TEST_F(NodeTest, RotatedAndScaledBoundingBoxIsAxisAligned) {
    Sprite* s = box(100, 20);
    s->setPosition(0, 0);
    s->setRotation(90);
    Rect b = s->getBoundingBox();
    EXPECT_NEAR(b.size.width, 20, 1e-3);
    EXPECT_NEAR(b.size.height, 100, 1e-3);
    s->setRotation(0);
    s->setScale(-2, 1);  // mirrored: still a positive box
    b = s->getBoundingBox();
    EXPECT_NEAR(b.getMinX(), -100, 1e-3);
    EXPECT_NEAR(b.size.width, 200, 1e-3);
}

// A turned box's hit area is the axis-aligned box around it, corners
// included: a spot turned by 320 degrees at scale 0.8 is hit at points its
// own square does not cover.
TEST_F(NodeTest, TurnedAndScaledBoxHitsItsWholeAxisAlignedBox) {
    Sprite* s = box(120, 120);
    s->setPosition(513, 412);
    s->setRotation(320);
    s->setScale(0.8f);
    scene->addChild(s);
    Rect b = s->getBoundingBox();
    // Half the side of the box around a square of half side 48 turned by 40 degrees.
    const float half = 48 * (std::cos(0.6981317f) + std::sin(0.6981317f));
    EXPECT_NEAR(b.getMidX(), 513, 1e-3);
    EXPECT_NEAR(b.getMidY(), 412, 1e-3);
    EXPECT_NEAR(b.size.width, 2 * half, 1e-2);
    EXPECT_NEAR(b.size.height, 2 * half, 1e-2);
    struct Case { Vec2 p; bool inside; } cases[] = {
        {{513, 462}, true},                             // where the arrow rests, 50 above
        {{513 + half - 1, 412 + half - 1}, true},       // a corner the turned square leaves empty
        {{513 + half + 0.1f, 412}, false},
        {{513, 412 - half - 0.1f}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(b.containsPoint(c.p), c.inside) << c.p.x << "," << c.p.y;
}

// "Ignore anchor for position": the position places the lower-left corner,
// while scaling and turning still happen about the anchor, and children and
// touches convert through the same placement.
TEST_F(NodeTest, IgnoringTheAnchorPlacesTheCornerAndStillTurnsAboutTheAnchor) {
    struct Case { float scale; float rotation; Rect box; } cases[] = {
        {1, 0, {10, 20, 100, 50}},
        {2, 0, {-40, -5, 200, 100}},   // grows about its centre (60, 45)
        {1, 90, {35, -5, 50, 100}},    // turns about its centre
    };
    for (const Case& c : cases) {
        Sprite* s = box(100, 50);
        s->setIgnoreAnchorPointForPosition(true);
        s->setPosition(10, 20);
        s->setScale(c.scale);
        s->setRotation(c.rotation);
        scene->addChild(s);
        Rect b = s->getBoundingBox();
        EXPECT_NEAR(b.getMinX(), c.box.getMinX(), 1e-3) << c.scale << " " << c.rotation;
        EXPECT_NEAR(b.getMinY(), c.box.getMinY(), 1e-3) << c.scale << " " << c.rotation;
        EXPECT_NEAR(b.size.width, c.box.size.width, 1e-3) << c.scale << " " << c.rotation;
        EXPECT_NEAR(b.size.height, c.box.size.height, 1e-3) << c.scale << " " << c.rotation;
        Vec2 centre = s->convertToWorldSpace({50, 25});
        EXPECT_NEAR(centre.x, 60, 1e-3);
        EXPECT_NEAR(centre.y, 45, 1e-3);
        s->removeFromParent();
    }
    // A child on a corner-placed tray sits at its offset from the corner.
    Sprite* tray = box(220, 180);
    tray->setIgnoreAnchorPointForPosition(true);
    tray->setPosition(930, 78);
    scene->addChild(tray);
    Sprite* thumb = box(10, 10);
    thumb->setPosition(104, 39);
    tray->addChild(thumb);
    Vec2 world = tray->convertToWorldSpace(thumb->getPosition());
    EXPECT_NEAR(world.x, 1034, 1e-3);
    EXPECT_NEAR(world.y, 117, 1e-3);
    Vec2 back = tray->convertToNodeSpace({1034, 117});
    EXPECT_NEAR(back.x, 104, 1e-3);
    EXPECT_NEAR(back.y, 39, 1e-3);
}

TEST_F(NodeTest, NodeSpaceConversionsHonourScaleRotationAndAnchor) {
    Node* parent = Node::create();
    parent->setPosition(100, 100);
    parent->setScale(2);
    scene->addChild(parent);
    Sprite* child = box(10, 10);  // anchor at the centre
    child->setPosition(10, 0);
    child->setRotation(90);       // clockwise
    parent->addChild(child);

    // The child's local x axis points down after a clockwise quarter turn.
    Vec2 world = child->convertToWorldSpace({10, 5});
    EXPECT_NEAR(world.x, 100 + 2 * (10 + 0), 1e-3);
    EXPECT_NEAR(world.y, 100 + 2 * (0 - 5), 1e-3);
    Vec2 back = child->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 10, 1e-3);
    EXPECT_NEAR(back.y, 5, 1e-3);
    Vec2 ar = child->convertToNodeSpaceAR(child->convertToWorldSpace({5, 5}));
    EXPECT_NEAR(ar.x, 0, 1e-3);
    EXPECT_NEAR(ar.y, 0, 1e-3);
}

TEST_F(NodeTest, LayersArePlacedByCornerAndScaleAboutTheirCentre) {
    Layer* layer = Layer::create();
    layer->setPosition(0, -50);
    layer->setScale(2);
    scene->addChild(layer);
    // 1300 x 768 about its centre (650, 334) at x2 covers x -650..1950.
    Rect b = layer->getBoundingBox();
    EXPECT_NEAR(b.getMinX(), -650, 1e-2);
    EXPECT_NEAR(b.getMaxX(), 1950, 1e-2);
    EXPECT_NEAR(b.getMinY(), -50 - 384, 1e-2);
    EXPECT_NEAR(b.getMaxY(), -50 + 768 + 384, 1e-2);
}

TEST_F(NodeTest, DrawOrderFollowsZWithStableTies) {
    Node* root = Node::create();
    scene->addChild(root);
    // Widths name the sprites.
    Sprite* a = box(1, 1);
    Sprite* b = box(2, 2);
    Sprite* c = box(3, 3);
    Sprite* d = box(4, 4);
    root->addChild(a, 1);
    root->addChild(b, 0);
    root->addChild(c, 1);
    root->addChild(d, -1);
    OrderRecorder r;
    root->visit(r, AffineTransform::identity());
    EXPECT_EQ(r.widths, (std::vector<float>{4, 2, 1, 3}));
    // Raised to z 1, b joins a and c in the order the three were added.
    b->setLocalZOrder(1);
    r.widths.clear();
    root->visit(r, AffineTransform::identity());
    EXPECT_EQ(r.widths, (std::vector<float>{4, 1, 2, 3}));
}

TEST_F(NodeTest, HiddenNodesAndTheirChildrenAreNotDrawn) {
    Sprite* parent = box(1, 1);
    parent->addChild(box(2, 2));
    scene->addChild(parent);
    Sprite* other = box(3, 3);
    scene->addChild(other);
    parent->setVisible(false);
    OrderRecorder r;
    scene->visit(r, AffineTransform::identity());
    EXPECT_EQ(r.widths, (std::vector<float>{3}));
}

TEST_F(NodeTest, OpacityAndColourDoNotCascade) {
    Sprite* tray = box(10, 10);
    Sprite* dish = box(5, 5);
    tray->addChild(dish);
    tray->setOpacity(0);
    tray->setColor({10, 20, 30});
    EXPECT_EQ(dish->getOpacity(), 255);
    EXPECT_EQ(dish->getColor(), Color3B::WHITE);
}

TEST_F(NodeTest, LookupByTagNameAndParentClass) {
    Node* holder = Node::create();
    scene->addChild(holder);
    Sprite* s = box(1, 1);
    holder->addChild(s, 0, 100);
    holder->addChild(box(1, 1), 0, std::string("isFirst"));
    EXPECT_EQ(Node::create()->getTag(), -1);
    EXPECT_EQ(holder->getChildByTag(100), s);
    EXPECT_EQ(holder->getChildByTag<Sprite>(100), s);
    EXPECT_NE(holder->getChildByName("isFirst"), nullptr);
    EXPECT_EQ(holder->getChildByTag(7), nullptr);
    holder->removeChildByTag(7);  // a missing tag is a no-op
    EXPECT_EQ(s->getParentAs<Node>(), holder);
    EXPECT_EQ(s->getParentAs<Sprite>(), nullptr);
    EXPECT_EQ(s->getScene(), scene);
}

TEST_F(NodeTest, SetTextureResetsContentSize) {
    Sprite* s = box(10, 20);
    EXPECT_EQ(s->getContentSize(), Size(10, 20));
    s->setTexture(Texture2D::createPlaceholder("big", 300, 40));
    EXPECT_EQ(s->getContentSize(), Size(300, 40));
    EXPECT_EQ(s->getTextureRect(), Rect(0, 0, 300, 40));
}

TEST_F(NodeTest, RemovalStopsSchedulesAtOnceAndFreesAfterTheFrame) {
    Node* n = Node::create();
    scene->addChild(n);
    int calls = 0;
    n->schedule([&](float) { ++calls; }, "tick");
    frame();
    EXPECT_EQ(calls, 1);
    n->retain();  // watch it
    n->removeFromParent();
    frame();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(n->getReferenceCount(), 1u);
    n->release();
}

TEST_F(NodeTest, CallbackThatRemovesItsOwnNodeIsSafe) {
    Node* n = Node::create();
    scene->addChild(n);
    int after = 0;
    n->scheduleOnce([n](float) { n->removeFromParent(); }, 0, "remove");
    n->scheduleOnce([&](float) { ++after; }, 0, "later");
    frame();  // ASan catches a use-after-free here
    frame();
    EXPECT_EQ(after, 0);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(NodeTest, ScheduleOnceWithTheSameKeyReplacesThePendingCall) {
    Node* n = Node::create();
    scene->addChild(n);
    std::vector<std::pair<int, uint64_t>> fired;
    auto at = [&](int which) { return [&, which](float) { fired.push_back({which, Director::getInstance()->getTotalFrames()}); }; };
    n->scheduleOnce(at(3), 3, "HoldTouchOFF");
    for (int i = 0; i < 60; ++i) frame();
    n->scheduleOnce(at(1), 1, "HoldTouchOFF");  // one second later: 1 s from now
    for (int i = 0; i < 240; ++i) frame();
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].first, 1);
    EXPECT_EQ(fired[0].second, 120u);
}

TEST_F(NodeTest, ScheduleOnceZeroMeansNextFrameAndDelaysEndOnTheirFrame) {
    Node* n = Node::create();
    scene->addChild(n);
    uint64_t zeroAt = 0, twoAt = 0;
    n->scheduleOnce([&](float) { zeroAt = Director::getInstance()->getTotalFrames(); }, 0, "zero");
    n->scheduleOnce([&](float) { twoAt = Director::getInstance()->getTotalFrames(); }, 2, "two");
    for (int i = 0; i < 130; ++i) frame();
    EXPECT_EQ(zeroAt, 1u);
    EXPECT_EQ(twoAt, 120u);
}

TEST_F(NodeTest, EveryFrameScheduleIsNotDuplicated) {
    Node* n = Node::create();
    scene->addChild(n);
    int calls = 0;
    n->schedule([&](float) { ++calls; }, "poll");
    n->schedule([&](float) { ++calls; }, "poll");
    frame();
    EXPECT_EQ(calls, 1);
    n->unschedule("poll");
    frame();
    EXPECT_EQ(calls, 1);
}

TEST_F(NodeTest, NodesOutsideTheRunningSceneDoNotRunSchedules) {
    Node* loose = Node::create();
    loose->retain();
    int calls = 0;
    loose->schedule([&](float) { ++calls; }, "tick");
    frame();
    EXPECT_EQ(calls, 0);
    scene->addChild(loose);
    frame();
    EXPECT_EQ(calls, 1);
    loose->release();
}

// --- A stand-in beneath a child -------------------------------------------

// Draws a quad 99 wide in place of what it stands for, when it can.
class FakeStill : public StandIn {
public:
    explicit FakeStill(bool canDraw) : can(canDraw) {}
    bool drawInPlace(Renderer& renderer, Node&, const Node&) override {
        if (!can) return false;
        Vertex q[4] = {{{0, 0}, {}, {}}, {{99, 0}, {}, {}}, {{0, 1}, {}, {}}, {{99, 1}, {}, {}}};
        renderer.drawQuad(nullptr, q, BlendFunc{});
        return true;
    }
    bool can;
};

TEST_F(NodeTest, AStandInDrawsInPlaceOfAllBeneathItsChild) {
    struct Case {
        const char* name;
        int topZ;
        bool withTwo;
        bool can;
        std::vector<float> drawn;
    } cases[] = {
        // Owner 5 wide; children 1 (z -2), top 3, 2 (z 0, before the top
        // when the top is at 0 too; left out by some rows), 4 (z 1).
        {"beneath a child of z 0", 0, true, true, {99, 3, 4}},
        {"beneath the first child of z 0", 0, false, true, {99, 3, 4}},
        {"a stand-in that cannot draw", 0, true, false, {1, 5, 2, 3, 4}},
        // The owner's own picture comes after its children of negative z.
        {"beneath a child of negative z", -1, true, true, {99, 3, 5, 2, 4}},
        {"beneath the last child of negative z", -1, false, true, {99, 3, 5, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite* owner = box(5, 5);
        owner->setAnchorPoint({0, 0});
        owner->addChild(box(1, 1), -2);
        if (c.withTwo) owner->addChild(box(2, 2), 0);
        Sprite* top = box(3, 3);
        owner->addChild(top, c.topZ);
        owner->addChild(box(4, 4), 1);
        RefPtr<FakeStill> still = new FakeStill(c.can);
        still->release();
        owner->setStandInBeneath(top, still.get());
        OrderRecorder r;
        owner->visit(r, AffineTransform::identity());
        EXPECT_EQ(r.widths, c.drawn);
    }
}

TEST_F(NodeTest, AStandInEndsWhenItsChildLeaves) {
    Node* owner = Node::create();
    scene->addChild(owner);
    owner->addChild(box(1, 1));
    Sprite* top = box(3, 3);
    owner->addChild(top);
    RefPtr<FakeStill> still = new FakeStill(true);
    still->release();
    owner->setStandInBeneath(top, still.get());
    EXPECT_EQ(owner->getStandInBeneath(top), still.get());
    EXPECT_EQ(owner->getStandInBeneath(nullptr), nullptr);
    top->removeFromParent();
    EXPECT_EQ(owner->getStandInBeneath(top), nullptr);
    OrderRecorder r;
    owner->visit(r, AffineTransform::identity());
    EXPECT_EQ(r.widths, (std::vector<float>{1}));
    // Not a child: nothing to stand beneath.
    owner->setStandInBeneath(top, still.get());
    EXPECT_EQ(owner->getStandInBeneath(top), nullptr);
}

TEST_F(NodeTest, VisitUntilDrawsTheSceneUpToANode) {
    // The scene: 1, then a layer holding 2, the popup (6 inside it) and 7,
    // then 4.
    Node* root = Node::create();
    root->addChild(box(1, 1));
    Node* layer = Node::create();
    root->addChild(layer);
    layer->addChild(box(2, 2));
    Sprite* popup = box(3, 3);
    popup->addChild(box(6, 6));
    layer->addChild(popup);
    layer->addChild(box(7, 7));
    root->addChild(box(4, 4));
    OrderRecorder r;
    EXPECT_TRUE(root->visitUntil(r, AffineTransform::identity(), popup));
    EXPECT_EQ(r.widths, (std::vector<float>{1, 2}));
    // A node elsewhere draws everything, as visit() does.
    r.widths.clear();
    EXPECT_FALSE(root->visitUntil(r, AffineTransform::identity(), box(8, 8)));
    EXPECT_EQ(r.widths, (std::vector<float>{1, 2, 3, 6, 7, 4}));
    // Nothing after a hidden branch that holds it.
    r.widths.clear();
    layer->setVisible(false);
    EXPECT_TRUE(root->visitUntil(r, AffineTransform::identity(), popup));
    EXPECT_EQ(r.widths, (std::vector<float>{1}));
}

}  // namespace
