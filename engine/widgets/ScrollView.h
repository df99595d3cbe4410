#pragma once
// A window onto content larger than itself. The content lives in the inner
// container (children added to the scroll view go there) and is dragged
// along one axis, clamped to its range, or a little past the ends when
// bounce is on, springing back after release. A quick flick keeps sliding
// and slows down. The content starts at its top (vertical) or left
// (horizontal) end. Drawing is clipped to the view when clipping is on.
//
// Buttons inside pass their touches on (onChildTouch): a drag that moves
// more than kScrollThreshold along the axis becomes scrolling and cancels
// the button's press. With touch disabled the view never scrolls and the
// buttons inside work as usual.
#include <vector>

#include "engine/core/Node.h"
#include "engine/input/EventDispatcher.h"
#include "engine/widgets/Button.h"

namespace eng {

class ScrollView : public Node {
public:
    enum class Direction { VERTICAL, HORIZONTAL };

    // Movement along the axis, in the view's units, before a drag that
    // began on a button becomes scrolling.
    static constexpr float kScrollThreshold = 10;
    static constexpr float kBounceBackSeconds = 0.4f;

    static ScrollView* create();
    bool init() override;
    ~ScrollView() override;

    void setDirection(Direction d) { direction = d; }
    Direction getDirection() const { return direction; }
    // The view size: the visible window onto the content.
    void setContentSize(const Size& viewSize) override;
    Node* getInnerContainer() const { return inner; }
    // Raised to at least the view size on each axis (0 gives the view size).
    // The content keeps its top edge where it was, so it stays top-aligned.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;

    void setBounceEnabled(bool b) { bounceEnabled = b; }
    bool isBounceEnabled() const { return bounceEnabled; }
    // No scroll bar is drawn either way; kept for callers that switch it.
    void setScrollBarEnabled(bool b) { scrollBarEnabled = b; }
    bool isScrollBarEnabled() const { return scrollBarEnabled; }
    // On by default.
    void setClippingEnabled(bool c) { clippingEnabled = c; }
    bool isClippingEnabled() const { return clippingEnabled; }
    // The view rectangle as an axis-aligned box in world units.
    Rect getClippingRectInWorld() const;
    // The point lies in the view rectangle (honouring rotation and scale).
    bool isInsideView(const Vec2& worldPoint) const;
    // Every clipping scroll view above `node` contains the point: content
    // clipped away cannot be touched.
    static bool isInsideClippingAncestors(const Node* node, const Vec2& worldPoint);

    void setTouchEnabled(bool e);
    bool isTouchEnabled() const { return touchEnabled; }
    // A drag is moving the content.
    bool isScrolling() const { return drag.active && drag.scrolling; }
    // A timed scroll (scrollTo…, or springing back) is running.
    bool isAutoScrolling() const { return autoScroll.active; }

    // Timed scrolls to an end; attenuated = fast first, slowing to a stop.
    void scrollToTop(float seconds, bool attenuated);
    void scrollToBottom(float seconds, bool attenuated);
    void scrollToLeft(float seconds, bool attenuated);
    void scrollToRight(float seconds, bool attenuated);
    void jumpToTop();
    void jumpToBottom();
    void jumpToLeft();
    void jumpToRight();
    // 0 at the top (left) end, 100 at the bottom (right) end.
    float getScrolledPercentVertical() const;
    float getScrolledPercentHorizontal() const;

    // The child API of a scroll view works on the content. Adding works
    // through a Node pointer too; lookups and removal need a ScrollView one.
    void addChild(Node* child) { inner->addChild(child); }
    void addChild(Node* child, int z) override { inner->addChild(child, z); }
    void addChild(Node* child, int z, int childTag) override { inner->addChild(child, z, childTag); }
    void addChild(Node* child, int z, const std::string& childName) override {
        inner->addChild(child, z, childName);
    }
    void removeChild(Node* child, bool cleanup = true) { inner->removeChild(child, cleanup); }
    void removeChildByTag(int childTag, bool cleanup = true) { inner->removeChildByTag(childTag, cleanup); }
    void removeChildByName(const std::string& childName, bool cleanup = true) {
        inner->removeChildByName(childName, cleanup);
    }
    void removeAllChildren() { inner->removeAllChildren(); }
    Node* getChildByTag(int childTag) const { return inner->getChildByTag(childTag); }
    Node* getChildByName(const std::string& childName) const { return inner->getChildByName(childName); }
    template <class T>
    T* getChildByTag(int childTag) const { return inner->getChildByTag<T>(childTag); }
    template <class T>
    T* getChildByName(const std::string& childName) const { return inner->getChildByName<T>(childName); }
    const std::vector<Node*>& getChildren() const { return inner->getChildren(); }
    size_t getChildrenCount() const { return inner->getChildrenCount(); }

    // A button inside passes on each phase of the touch it took.
    void onChildTouch(Button* child, EventDispatcher::TouchPhase phase, const Touch* touch);

    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;
    void update(float dt) override;
    void onEnter() override;
    void onExit() override;
    void cleanup() override;

private:
    ScrollView() = default;

    struct Drag {
        bool active = false;
        bool scrolling = false;   // past the threshold: the content follows
        RefPtr<Button> child;     // the button the touch began on, if any
        Vec2 startLocal, lastLocal;
        float movedSinceFrame = 0;
        struct Sample { float moved, dt; };
        std::vector<Sample> samples;  // the last few frames, for the release speed
    };
    struct AutoScroll {
        bool active = false;
        Vec2 from, to;
        float duration = 0, elapsed = 0;
        bool attenuated = false;
        uint64_t startFrame = 0;
    };
    struct Fling {
        bool active = false;
        float velocity = 0;  // units per second along the axis
    };

    void registerTouchListener();
    bool onTouchBegan(Touch* touch);
    void beginDrag(const Touch* touch, Button* child);
    void dragTo(const Touch* touch);
    void dragBy(float distance);
    void endDrag();
    void sampleDrag(float dt);
    float releaseVelocity() const;

    void resize(const Size& view, const Size& wantedInner);
    bool vertical() const { return direction == Direction::VERTICAL; }
    float alongAxis(const Vec2& v) const { return vertical() ? v.y : v.x; }
    float offset() const;
    void setOffset(float value);
    // The content's position along the axis runs from minOffset() to 0.
    // Vertical: the top end shows at minOffset, the bottom end at 0.
    // Horizontal: the left end shows at 0, the right end at minOffset.
    float minOffset() const;
    float viewExtent() const { return vertical() ? contentSize.height : contentSize.width; }
    Vec2 clampedPosition(Vec2 p) const;
    bool isOutOfRange() const;

    void startAutoScroll(const Vec2& target, float seconds, bool attenuated);
    void stepAutoScroll(float dt);
    void stepFling(float dt);
    void bounceBack();
    void stopMotion();

    Direction direction = Direction::VERTICAL;
    Node* inner = nullptr;  // owned by the tree
    bool bounceEnabled = false;
    bool scrollBarEnabled = true;
    bool clippingEnabled = true;
    bool touchEnabled = true;
    Drag drag;
    // A button passed this touch's beginning on: the view's own listener,
    // asked later in the same delivery, must not start a second drag.
    bool childTookTouch = false;
    AutoScroll autoScroll;
    Fling fling;
    RefPtr<EventListenerTouchOneByOne> listener;
};

}  // namespace eng
