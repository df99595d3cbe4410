/*
 * Timed property changes that work from fixed end points. create() stores only the arguments,
 * startWithTarget() reads the node's current value and works out the end value, and update(t)
 * computes the property afresh from those two and the progress t, never by adding to what the node
 * shows. startWithTarget() therefore has to run before the first update(). The stored arguments
 * are not changed by a run, so clone() can rebuild an unstarted action from them at any time.
 * Derived classes mostly replace the end value and inherit the update().
 */
#include "engine/actions/IntervalActions.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"

namespace eng {
namespace {

// Straight-line blend that lands exactly on `b` at the end; eased progress
// may go outside [0, 1] in between.
template <class T>
T blend(const T& a, const T& b, float t) {
    // The test for 1 is needed because a + (b - a) can miss b in floats: from 100000000 to 1 the
    // difference rounds to -100000000 and the sum gives 0.
    return t == 1.0f ? b : a + (b - a) * t;
}

// Blends in float so that a falling channel gives a negative difference, then rounds to nearest.
// The clamp matters when eased progress overshoots: 200 to 255 at t = 1.2 gives 266, which would
// wrap to 10 in a byte but stays at 255 here.
uint8_t blendChannel(uint8_t a, uint8_t b, float t) {
    float v = blend(static_cast<float>(a), static_cast<float>(b), t);
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

}  // namespace

// --- DelayTime ------------------------------------------------------------

DelayTime* DelayTime::create(float duration) {
    auto* a = makeAutoreleased<DelayTime>();
    a->initWithDuration(duration);
    return a;
}

DelayTime* DelayTime::clone() const { return create(duration); }

// --- MoveBy / MoveTo --------------------------------------------------------

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* a = makeAutoreleased<MoveBy>();
    a->initWithDuration(duration);
    a->delta = delta;
    return a;
}

MoveBy* MoveBy::clone() const { return create(duration, delta); }

void MoveBy::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from = t->getPosition();
    to = from + delta;
}

void MoveBy::update(float t) {
    // Both ends were fixed at the start, so a position set by other code meanwhile is overwritten
    // at the next update, and two moves running on one node do not add up.
    if (target) target->setPosition(blend(from, to, t));
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* a = makeAutoreleased<MoveTo>();
    a->initWithDuration(duration);
    a->destination = position;
    return a;
}

// Copies destination, not delta: delta depends on where the last run started.
MoveTo* MoveTo::clone() const { return create(duration, destination); }

void MoveTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from = t->getPosition();
    to = destination;
    // The inherited update() reads only from and to; this keeps delta in agreement with them.
    delta = to - from;
}

// --- ScaleTo / ScaleBy ------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    auto* a = makeAutoreleased<ScaleTo>();
    a->initWithDuration(duration);
    a->argX = scaleX;
    a->argY = scaleY;
    return a;
}

ScaleTo* ScaleTo::clone() const { return create(duration, argX, argY); }

void ScaleTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    fromX = t->getScaleX();
    fromY = t->getScaleY();
    // The arguments stay apart from the end values so that ScaleBy can put a product in toX and
    // toY and still have its factors for clone() or another start.
    toX = argX;
    toY = argY;
}

void ScaleTo::update(float t) {
    if (target) target->setScale(blend(fromX, toX, t), blend(fromY, toY, t));
}

ScaleBy* ScaleBy::create(float duration, float factor) { return create(duration, factor, factor); }

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY) {
    auto* a = makeAutoreleased<ScaleBy>();
    a->initWithDuration(duration);
    a->argX = factorX;
    a->argY = factorY;
    return a;
}

ScaleBy* ScaleBy::clone() const { return create(duration, argX, argY); }

void ScaleBy::startWithTarget(Node* t) {
    // Has to come first, as it fills fromX and fromY. It also sets the end values to the bare
    // factors, which the next lines replace: at scale 2 with factor 1.5, toX goes from 1.5 to 3.
    ScaleTo::startWithTarget(t);
    toX = fromX * argX;
    toY = fromY * argY;
}

// --- RotateTo / RotateBy ------------------------------------------------------

RotateTo* RotateTo::create(float duration, float degrees) {
    auto* a = makeAutoreleased<RotateTo>();
    a->initWithDuration(duration);
    a->destination = degrees;
    return a;
}

RotateTo* RotateTo::clone() const { return create(duration, destination); }

void RotateTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from = t->getRotation();
    // fmod keeps the sign of the difference and drops whole turns, leaving a value between -360
    // and 360; the two tests then fold it into -180 to 180. From 350 to 10 the difference is -340,
    // which becomes +20; from 10 to 350 it is 340, which becomes -20. Exactly half a turn keeps
    // its direction.
    turn = std::fmod(destination - from, 360.0f);
    if (turn > 180) turn -= 360;
    if (turn < -180) turn += 360;
}

void RotateTo::update(float t) {
    // from + turn can end whole turns away from destination (350 + 20 is 370, not 10), so the last
    // step sets the requested angle itself instead of using blend().
    if (target) target->setRotation(t == 1.0f ? destination : from + turn * t);
}

RotateBy* RotateBy::create(float duration, float degrees) {
    auto* a = makeAutoreleased<RotateBy>();
    a->initWithDuration(duration);
    a->degrees = degrees;
    return a;
}

RotateBy* RotateBy::clone() const { return create(duration, degrees); }

void RotateBy::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from = t->getRotation();
    // Not folded as in RotateTo: 720 degrees makes two full turns.
    to = from + degrees;
}

void RotateBy::update(float t) {
    if (target) target->setRotation(blend(from, to, t));
}

// --- FadeTo / FadeIn / FadeOut ----------------------------------------------

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* a = makeAutoreleased<FadeTo>();
    a->initWithDuration(duration);
    a->to = opacity;
    return a;
}

FadeTo* FadeTo::clone() const { return create(duration, to); }

void FadeTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    // Only the start value is read here; to is the argument itself and stays as created, so
    // clone() can use it.
    from = t->getOpacity();
}

void FadeTo::update(float t) {
    if (target) target->setOpacity(blendChannel(from, to, t));
}

FadeIn* FadeIn::create(float duration) {
    auto* a = makeAutoreleased<FadeIn>();
    a->initWithDuration(duration);
    // The start value still comes from FadeTo::startWithTarget(), so a node that is already opaque
    // shows no change; set its opacity to 0 first for a visible fade.
    a->to = 255;
    return a;
}

FadeIn* FadeIn::clone() const { return create(duration); }

FadeOut* FadeOut::create(float duration) {
    auto* a = makeAutoreleased<FadeOut>();
    a->initWithDuration(duration);
    a->to = 0;
    return a;
}

FadeOut* FadeOut::clone() const { return create(duration); }

// --- TintTo -------------------------------------------------------------------

TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue) {
    return create(duration, Color3B{red, green, blue});
}

TintTo* TintTo::create(float duration, const Color3B& color) {
    auto* a = makeAutoreleased<TintTo>();
    a->initWithDuration(duration);
    a->to = color;
    return a;
}

TintTo* TintTo::clone() const { return create(duration, to); }

void TintTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from = t->getColor();
}

void TintTo::update(float t) {
    if (!target) return;
    // Each channel is blended and rounded by itself: red from 255 to 0 at t = 0.25 is 191.25, set
    // as 191.
    target->setColor({blendChannel(from.r, to.r, t), blendChannel(from.g, to.g, t), blendChannel(from.b, to.b, t)});
}

// --- JumpBy / JumpTo ----------------------------------------------------------

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    auto* a = makeAutoreleased<JumpBy>();
    a->initWithDuration(duration);
    a->delta = delta;
    a->height = height;
    a->jumps = jumps;
    return a;
}

JumpBy* JumpBy::clone() const { return create(duration, delta, height, jumps); }

void JumpBy::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from = t->getPosition();
    to = from + delta;
}

void JumpBy::update(float t) {
    if (!target) return;
    // Sets the stored end point, since from + delta * t could be off by a rounding error.
    if (t == 1.0f) {
        target->setPosition(to);
        return;
    }
    // Each hop is a parabola over its share of the time: 0 at both ends,
    // `height` in the middle.
    float hop = jumps > 0 ? std::fmod(t * static_cast<float>(jumps), 1.0f) : 0.0f;
    // hop * (1 - hop) peaks at 0.25, so the 4 makes the peak equal height. With 2 jumps of height
    // 50, t = 0.25 gives hop 0.5 and lift 50; at t = 0.5 hop wraps to 0 and the node is back on
    // the line. With jumps at 0 or below it just slides along the line.
    float lift = height * 4 * hop * (1 - hop);
    target->setPosition(from + delta * t + Vec2{0, lift});
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    auto* a = makeAutoreleased<JumpTo>();
    a->initWithDuration(duration);
    a->destination = position;
    a->height = height;
    a->jumps = jumps;
    return a;
}

JumpTo* JumpTo::clone() const { return create(duration, destination, height, jumps); }

void JumpTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from = t->getPosition();
    to = destination;
    // Needed here, unlike in MoveTo: JumpBy::update() travels by delta and uses to only for the
    // last step.
    delta = to - from;
}

}  // namespace eng
