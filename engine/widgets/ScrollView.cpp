/*
 * Slides an inner container behind a fixed window. Touches come either from the view's own
 * listener or from a button inside through onChildTouch(), and both routes feed beginDrag(),
 * dragTo() and endDrag(). While a drag scrolls, update() samples its speed; on release endDrag()
 * picks a spring-back, a fling or rest, and later updates step that motion. update() advances one
 * of drag, timed scroll and fling per frame, in that order of preference, and starting a drag or a
 * timed scroll stops the motion before it.
 */
#include "engine/widgets/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Director.h"
#include "engine/render/Renderer.h"
#include "engine/widgets/WidgetTouch.h"

namespace eng {
namespace {
// Share of a flick's speed left after one second of sliding.
constexpr float kFlingFriction = 0.05f;
// Past an end the content brakes much harder.
constexpr float kOverscrollBrake = 1e-6f;
// Units per second: a release slower than this starts no fling, and a running fling that drops
// below it ends.
constexpr float kMinFlingSpeed = 10;
// While dragged past an end the content follows the finger at this rate...
constexpr float kOverscrollFollow = 0.5f;
// ... and goes no further than this share of the view.
constexpr float kMaxOverscroll = 0.5f;
// Frames averaged for the release speed; older ones are dropped.
constexpr size_t kVelocitySamples = 4;
// Elapsed time is a sum of rounded frame times; this slack keeps a tiny shortfall from costing an
// extra frame.
constexpr double kTimeEpsilon = 1e-6;

// Fast first, then slowing: halfway through the time (t = 0.5) it returns 1 - 0.125 = 0.875 of the
// way.
float easeOutCubic(float t) {
    float u = 1 - t;
    return 1 - u * u * u;
}
}  // namespace

ScrollView* ScrollView::create() {
    auto* view = new ScrollView();
    view->autorelease();
    view->init();
    return view;
}

bool ScrollView::init() {
    inner = Node::create();
    // Calls Node's version because the view's own addChild() forwards to inner, which would add
    // the container to itself.
    Node::addChild(inner, 0);
    return true;
}

ScrollView::~ScrollView() = default;

// --- Geometry -----------------------------------------------------------

void ScrollView::setContentSize(const Size& viewSize) { resize(viewSize, inner->getContentSize()); }

void ScrollView::setInnerContainerSize(const Size& size) { resize(contentSize, size); }

const Size& ScrollView::getInnerContainerSize() const { return inner->getContentSize(); }

void ScrollView::resize(const Size& view, const Size& wantedInner) {
    Vec2 pos = inner->getPosition();
    // Distance from the content's top edge down from the view's top, taken before either size
    // changes. With a view 100 high and content 300 high at y = -200 the gap is 0; growing the
    // content to 500 then gives y = 100 - 500 - 0 = -400, still top-aligned.
    float topGap = contentSize.height - (pos.y + inner->getContentSize().height);
    Node::setContentSize(view);
    Size size{std::max(wantedInner.width, view.width), std::max(wantedInner.height, view.height)};
    inner->setContentSize(size);
    inner->setPosition(clampedPosition({pos.x, view.height - size.height - topGap}));
}

// Limits both axes, whatever the scroll direction. A view of 100 over content of 300 allows -200
// to 0; content no larger than the view is held at 0, since the min() keeps the lower bound from
// rising above the upper one.
Vec2 ScrollView::clampedPosition(Vec2 p) const {
    const Size& in = inner->getContentSize();
    p.x = std::clamp(p.x, std::min(0.0f, contentSize.width - in.width), 0.0f);
    p.y = std::clamp(p.y, std::min(0.0f, contentSize.height - in.height), 0.0f);
    return p;
}

float ScrollView::offset() const { return alongAxis(inner->getPosition()); }

void ScrollView::setOffset(float value) {
    if (vertical())
        inner->setPositionY(value);
    else
        inner->setPositionX(value);
}

float ScrollView::minOffset() const {
    const Size& in = inner->getContentSize();
    return std::min(0.0f, vertical() ? contentSize.height - in.height : contentSize.width - in.width);
}

bool ScrollView::isOutOfRange() const { return !(clampedPosition(inner->getPosition()) == inner->getPosition()); }

Rect ScrollView::getClippingRectInWorld() const {
    return getNodeToWorldTransform().applyToRect({0, 0, contentSize.width, contentSize.height});
}

bool ScrollView::isInsideView(const Vec2& worldPoint) const {
    return Rect(0, 0, contentSize.width, contentSize.height).containsPoint(convertToNodeSpace(worldPoint));
}

bool ScrollView::isInsideClippingAncestors(const Node* node, const Vec2& worldPoint) {
    // Starts at the parent, so a scroll view passed as the node is not tested against its own
    // rectangle; onTouchBegan() checks that separately.
    for (const Node* p = node->getParent(); p; p = p->getParent()) {
        auto* view = dynamic_cast<const ScrollView*>(p);
        if (view && view->clippingEnabled && !view->isInsideView(worldPoint)) return false;
    }
    return true;
}

float ScrollView::getScrolledPercentVertical() const {
    float range = inner->getContentSize().height - contentSize.height;
    if (range <= 0) return 0;
    // The y position runs from -range at the top to 0 at the bottom: with a range of 200, y = -200
    // gives 0 and y = -50 gives 75.
    return (inner->getPositionY() + range) / range * 100;
}

float ScrollView::getScrolledPercentHorizontal() const {
    float range = inner->getContentSize().width - contentSize.width;
    if (range <= 0) return 0;
    // Horizontally the start is at x = 0, hence the sign: with a range of 200, x = -50 gives 25.
    return -inner->getPositionX() / range * 100;
}

// --- Drawing ------------------------------------------------------------

void ScrollView::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (!isVisible() || !clippingEnabled) {
        Node::visit(renderer, parentToWorld);
        return;
    }
    // Worked out for the clip rectangle alone; Node::visit() is still handed the parent's
    // transform. The push and pop must stay paired around it, or the clip would leak onto nodes
    // drawn later.
    AffineTransform toWorld = parentToWorld * getNodeToParentTransform();
    renderer.pushClipRect(toWorld.applyToRect({0, 0, contentSize.width, contentSize.height}));
    Node::visit(renderer, parentToWorld);
    renderer.popClipRect();
}

// --- Timed scrolls ------------------------------------------------------

void ScrollView::scrollToTop(float seconds, bool attenuated) {
    // Lines up the two top edges: a view of 100 over content of 300 puts the content at y = -200.
    startAutoScroll({inner->getPositionX(), contentSize.height - inner->getContentSize().height}, seconds, attenuated);
}

void ScrollView::scrollToBottom(float seconds, bool attenuated) {
    startAutoScroll({inner->getPositionX(), 0}, seconds, attenuated);
}

void ScrollView::scrollToLeft(float seconds, bool attenuated) {
    startAutoScroll({0, inner->getPositionY()}, seconds, attenuated);
}

void ScrollView::scrollToRight(float seconds, bool attenuated) {
    startAutoScroll({contentSize.width - inner->getContentSize().width, inner->getPositionY()}, seconds, attenuated);
}

void ScrollView::jumpToTop() { scrollToTop(0, false); }
void ScrollView::jumpToBottom() { scrollToBottom(0, false); }
void ScrollView::jumpToLeft() { scrollToLeft(0, false); }
void ScrollView::jumpToRight() { scrollToRight(0, false); }

void ScrollView::stopMotion() {
    autoScroll.active = false;
    fling.active = false;
}

void ScrollView::startAutoScroll(const Vec2& target, float seconds, bool attenuated) {
    stopMotion();
    Vec2 to = clampedPosition(target);
    // No duration means an immediate move, which is how the jumpTo functions work;
    // isAutoScrolling() then stays false.
    if (seconds <= 0) {
        inner->setPosition(to);
        return;
    }
    autoScroll = {true, inner->getPosition(), to, seconds, 0, attenuated, Director::getInstance()->getTotalFrames()};
}

void ScrollView::stepAutoScroll(float dt) {
    // Started during this frame's actions: its time begins with the next
    // frame, as for an action, so a 1 s scroll takes 60 frames from either.
    if (Director::getInstance()->getTotalFrames() == autoScroll.startFrame) return;
    autoScroll.elapsed += dt;
    if (autoScroll.elapsed + kTimeEpsilon >= autoScroll.duration) {
        inner->setPosition(autoScroll.to);  // exactly on the end
        autoScroll.active = false;
        return;
    }
    float t = autoScroll.elapsed / autoScroll.duration;
    float eased = autoScroll.attenuated ? easeOutCubic(t) : t;
    inner->setPosition(autoScroll.from + (autoScroll.to - autoScroll.from) * eased);
}

// The target is the nearest position in range, so only an axis that has overshot moves.
void ScrollView::bounceBack() { startAutoScroll(clampedPosition(inner->getPosition()), kBounceBackSeconds, true); }

void ScrollView::stepFling(float dt) {
    float next = offset() + fling.velocity * dt;
    float low = minOffset();
    bool past = next < low || next > 0;
    // Raising the per-second share to the power dt makes the slowdown independent of the frame
    // rate: at 1/60 s a frame keeps about 95% of the speed in range and about 79% past an end.
    fling.velocity *= std::pow(past ? kOverscrollBrake : kFlingFriction, dt);
    // Without bounce the content stops dead on the end it reached.
    if (past && !bounceEnabled) {
        setOffset(std::clamp(next, low, 0.0f));
        fling.active = false;
        return;
    }
    float limit = viewExtent() * kMaxOverscroll;
    float bounded = std::clamp(next, low - limit, limit);
    setOffset(bounded);
    // A fling ends when it is too slow or has hit the overscroll limit; if that leaves the content
    // past an end, a timed scroll takes over to bring it back.
    if (std::abs(fling.velocity) < kMinFlingSpeed || bounded != next) {
        fling.active = false;
        if (isOutOfRange()) bounceBack();
    }
}

void ScrollView::update(float dt) {
    childTookTouch = false;  // a touch begins and is offered within one delivery
    if (drag.active)
        sampleDrag(dt);
    else if (autoScroll.active)
        stepAutoScroll(dt);
    else if (fling.active)
        stepFling(dt);
}

// --- Touches ------------------------------------------------------------

// Registered on entering rather than at creation: a view removed with
// clean-up and added again gets a fresh listener and its update back.
void ScrollView::onEnter() {
    Node::onEnter();
    scheduleUpdate();
    // onExit() keeps the listener, so entering again without a clean-up must not register a second
    // one.
    if (!listener) registerTouchListener();
}

void ScrollView::onExit() {
    Node::onExit();
    // Dropped rather than ended through endDrag(), so leaving the scene starts no fling or
    // spring-back.
    drag = Drag{};
}

void ScrollView::cleanup() {
    Node::cleanup();
    listener = nullptr;
    drag = Drag{};
    stopMotion();
}

void ScrollView::registerTouchListener() {
    listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
    listener->onTouchMoved = [this](Touch* t, Event*) {
        // The drag can be over while the finger is still down, for instance after touch was
        // disabled; later moves are then ignored.
        if (drag.active) dragTo(t);
    };
    listener->onTouchEnded = [this](Touch*, Event*) {
        if (drag.active) endDrag();
    };
    listener->onTouchCancelled = [this](Touch*, Event*) {
        if (drag.active) endDrag();
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener.get(), this);
}

void ScrollView::setTouchEnabled(bool e) {
    touchEnabled = e;
    // Ends like a release, so content pulled past an end still springs back.
    if (!e && drag.active) endDrag();
}

bool ScrollView::onTouchBegan(Touch* touch) {
    // Reads and clears the flag in one step, so it turns away just one touch and leaves the drag
    // begun through the button alone.
    if (std::exchange(childTookTouch, false)) return false;
    if (!touchEnabled || !isVisibleWithAncestors(this)) return false;
    Vec2 world = touch->getLocation();
    if (!isInsideView(world) || !isInsideClippingAncestors(this, world)) return false;
    beginDrag(touch, nullptr);
    return true;
}

void ScrollView::onChildTouch(Button* child, EventDispatcher::TouchPhase phase, const Touch* touch) {
    using Phase = EventDispatcher::TouchPhase;
    // A button inside is asked before the view (it is drawn above it).
    childTookTouch = phase == Phase::Began;
    // A new touch on a button drops any earlier drag even when scrolling is disabled. Later phases
    // count only if they come from the button that began the current drag.
    if (phase == Phase::Began) {
        drag = Drag{};
        if (touchEnabled && touch) beginDrag(touch, child);
    } else if (drag.active && drag.child.get() == child) {
        if (phase == Phase::Moved && touch)
            dragTo(touch);
        else if (phase != Phase::Moved)
            endDrag();
    }
}

void ScrollView::beginDrag(const Touch* touch, Button* child) {
    stopMotion();
    drag = Drag{};
    drag.active = true;
    // A drag on the view itself scrolls at once; one on a button waits to
    // see whether it is a tap.
    drag.scrolling = child == nullptr;
    drag.child = child;
    // Kept in the view's own space, which does not shift as the content moves and matches the
    // units of the content's position.
    drag.startLocal = drag.lastLocal = convertToNodeSpace(touch->getLocation());
}

void ScrollView::dragTo(const Touch* touch) {
    Vec2 local = convertToNodeSpace(touch->getLocation());
    if (!drag.scrolling) {
        // Measured from the starting point, not summed: a finger that wanders 8 units out and back
        // is still a tap, and so is exactly 10.
        if (std::abs(alongAxis(local - drag.startLocal)) <= kScrollThreshold) return;
        drag.scrolling = true;
        // A local reference keeps the button alive through cancelPress(), whose handler may reset
        // the drag and with it drag.child.
        RefPtr<Button> child = drag.child;
        if (child) child->cancelPress();
        if (!drag.active) return;  // the cancel handler removed the button or the view
    }
    // lastLocal is still the starting point when the threshold is crossed, so a drag recognised at
    // 12 units moves the content by all 12 at once.
    float distance = alongAxis(local - drag.lastLocal);
    drag.lastLocal = local;
    // The finger's full distance, before any overscroll damping, so the release speed reflects the
    // finger.
    drag.movedSinceFrame += distance;
    dragBy(distance);
}

void ScrollView::dragBy(float distance) {
    float current = offset();
    float next = current + distance;
    float low = minOffset();
    if (!bounceEnabled) {
        setOffset(std::clamp(next, low, 0.0f));
        return;
    }
    // Past an end the content lags behind the finger.
    if (next > 0) {
        // Only the part beyond the end is halved: from -10, a drag of 30 reaches 20, which becomes
        // 10. If already past the end, the whole step is halved, so from 10 a further 20 leads to
        // 20.
        float base = std::max(current, 0.0f);
        next = base + (next - base) * kOverscrollFollow;
    } else if (next < low) {
        float base = std::min(current, low);
        next = base + (next - base) * kOverscrollFollow;
    }
    float limit = viewExtent() * kMaxOverscroll;
    setOffset(std::clamp(next, low - limit, limit));
}

void ScrollView::sampleDrag(float dt) {
    if (!drag.scrolling) return;
    // Still frames are recorded too, so holding the finger for four frames before letting go
    // brings the release speed to 0.
    drag.samples.push_back({drag.movedSinceFrame, dt});
    if (drag.samples.size() > kVelocitySamples) drag.samples.erase(drag.samples.begin());
    drag.movedSinceFrame = 0;
}

float ScrollView::releaseVelocity() const {
    float moved = 0, time = 0;
    for (const Drag::Sample& s : drag.samples) {
        moved += s.moved;
        time += s.dt;
    }
    // Total distance over total time: four samples of 5 units at 1/60 s each give 300 units per
    // second. A release before the first sample gives 0.
    return time > 0 ? moved / time : 0;
}

void ScrollView::endDrag() {
    bool wasScrolling = drag.scrolling;
    // Must be read before the drag is reset, which empties the samples.
    float velocity = releaseVelocity();
    drag = Drag{};
    // Checked before the fling and without regard to wasScrolling: a touch may have halted a
    // spring-back midway, and even a plain tap must then let it finish.
    if (isOutOfRange()) {
        bounceBack();
    } else if (wasScrolling && std::abs(velocity) >= kMinFlingSpeed) {
        fling = {true, velocity};
    }
}

}  // namespace eng
