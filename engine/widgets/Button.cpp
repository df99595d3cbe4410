/*
 * Turns raw touches into BEGAN, MOVED, ENDED and CANCELED reports and picks the picture that goes
 * with them. onTouchBegan takes a touch and sets pressing; the later handlers pass each phase to
 * the nearest enclosing ScrollView first and report to the game only if the press still stands.
 * The press is kept in two flags, pressing and pressCancelled, so that a touch given up to
 * scrolling still reaches the view without reporting again. The touch listener lives from onEnter
 * to cleanup.
 */
#include "engine/widgets/Button.h"

#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/WidgetTouch.h"

namespace eng {

using TouchPhase = EventDispatcher::TouchPhase;

Button::Button() { anchorPoint = {0.5f, 0.5f}; }

Button* Button::create(const std::string& normalImage, const std::string& pressedImage,
                       const std::string& disabledImage) {
    auto* button = new Button();
    button->autorelease();
    button->loadTextures(normalImage, pressedImage, disabledImage);
    return button;
}

void Button::loadTextures(const std::string& normalImage, const std::string& pressedImage,
                          const std::string& disabledImage) {
    auto load = [](const std::string& file) { return file.empty() ? nullptr : Sprite::create(file); };
    images.set(this, StateImages::Normal, load(normalImage));
    images.set(this, StateImages::Pressed, load(pressedImage));
    images.set(this, StateImages::Disabled, load(disabledImage));
    // Touches are tested against contentSize, so the normal picture alone sets the touch area; the
    // size must be set before centreOn, which is handed it.
    setContentSize(images.normalSize());
    images.centreOn(contentSize);
    showCurrentState();
}

void Button::setEnabled(bool e) {
    enabled = e;
    // pressing stays set, so a touch in progress still gets its closing report: onTouchEnded finds
    // enabled false and sends CANCELED.
    if (!e) highlighted = false;
    showCurrentState();
}

void Button::setSwallowTouches(bool swallow) {
    swallowTouches = swallow;
    if (listener) listener->setSwallowTouches(swallow);
}

void Button::setHighlighted(bool h) {
    highlighted = h;
    showCurrentState();
}

void Button::showCurrentState() {
    images.show(!enabled ? StateImages::Disabled : highlighted ? StateImages::Pressed : StateImages::Normal);
}

// The pictures are the button itself, so they take its opacity and tint.
void Button::setOpacity(uint8_t o) {
    Node::setOpacity(o);
    images.setOpacity(o);
}

void Button::setColor(const Color3B& c) {
    Node::setColor(c);
    images.setColor(c);
}

std::string Button::getResourceName() const {
    Sprite* normal = getNormalImage();
    return normal ? normal->getResourceName() : std::string();
}

bool Button::hitTest(const Vec2& worldPoint) const {
    return Rect(0, 0, contentSize.width, contentSize.height).containsPoint(convertToNodeSpace(worldPoint));
}

bool Button::isTouchOnButton(const Vec2& worldPoint) const {
    return hitTest(worldPoint) && ScrollView::isInsideClippingAncestors(this, worldPoint);
}

ScrollView* Button::enclosingScrollView() const {
    // Looked up for each phase, so a re-parented button finds its new view; with nested views only
    // the innermost is told.
    for (Node* p = getParent(); p; p = p->getParent())
        if (auto* view = dynamic_cast<ScrollView*>(p)) return view;
    return nullptr;
}

void Button::report(TouchEventType type) {
    if (!touchCallback) return;
    // The listener may remove the button or replace itself.
    RefPtr<Button> keepAlive(this);
    // A copy is called, since assigning touchCallback from inside the call would destroy the
    // function being run.
    TouchCallback call = touchCallback;
    call(this, type);
}

// --- Touches ------------------------------------------------------------

// Registered on entering rather than at creation: a button removed with
// clean-up and added again gets a fresh listener.
void Button::onEnter() {
    Node::onEnter();
    if (!listener) registerTouchListener();
}

void Button::onExit() {
    // The scroll view would otherwise wait for the end of this touch.
    if (pressing) {
        // Cleared first, so that a cancelPress made by the view in reply does nothing. The view
        // gets a null touch here.
        pressing = false;
        if (ScrollView* view = enclosingScrollView()) view->onChildTouch(this, TouchPhase::Cancelled, nullptr);
    }
    Node::onExit();
}

void Button::cleanup() {
    Node::cleanup();
    listener = nullptr;
}

void Button::registerTouchListener() {
    // The handlers capture a plain pointer: the button owns the listener, so an owning capture
    // would form a cycle and neither would be freed.
    listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(swallowTouches);
    listener->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
    listener->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
    listener->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t); };
    listener->onTouchCancelled = [this](Touch* t, Event*) { onTouchCancelled(t); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener.get(), this);
}

bool Button::onTouchBegan(Touch* touch) {
    if (!enabled || !touchEnabled || !isVisibleWithAncestors(this)) return false;
    if (!isTouchOnButton(touch->getLocation())) return false;
    RefPtr<Button> keepAlive(this);
    pressing = true;
    pressCancelled = false;
    setHighlighted(true);
    if (ScrollView* view = enclosingScrollView()) view->onChildTouch(this, TouchPhase::Began, touch);
    report(TouchEventType::BEGAN);
    return true;
}

void Button::onTouchMoved(Touch* touch) {
    RefPtr<Button> keepAlive(this);
    if (ScrollView* view = enclosingScrollView()) view->onChildTouch(this, TouchPhase::Moved, touch);
    // The view may have called cancelPress just above; CANCELED has then gone out and no MOVED may
    // follow it.
    if (!pressing || pressCancelled) return;
    setHighlighted(enabled && isTouchOnButton(touch->getLocation()));
    report(TouchEventType::MOVED);
}

void Button::onTouchEnded(Touch* touch) {
    RefPtr<Button> keepAlive(this);
    // Read before pressing is cleared and the view is told: cancelPress then finds pressing false,
    // so the press closes with one report.
    bool wasPressed = pressing && !pressCancelled;
    pressing = false;
    if (ScrollView* view = enclosingScrollView()) view->onChildTouch(this, TouchPhase::Ended, touch);
    if (!wasPressed) return;
    bool inside = enabled && isTouchOnButton(touch->getLocation());
    setHighlighted(false);
    report(inside ? TouchEventType::ENDED : TouchEventType::CANCELED);
}

void Button::onTouchCancelled(Touch* touch) {
    RefPtr<Button> keepAlive(this);
    bool wasPressed = pressing && !pressCancelled;
    pressing = false;
    if (ScrollView* view = enclosingScrollView()) view->onChildTouch(this, TouchPhase::Cancelled, touch);
    if (!wasPressed) return;
    setHighlighted(false);
    report(TouchEventType::CANCELED);
}

void Button::cancelPress() {
    if (!pressing || pressCancelled) return;
    // pressing stays true because the finger is still down: onExit relies on it to tell the view.
    // A second call returns early.
    pressCancelled = true;
    setHighlighted(false);
    report(TouchEventType::CANCELED);
}

}  // namespace eng
