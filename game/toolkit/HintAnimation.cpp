/*
 * Runs the hint hand and arrow as endlessly repeated engine actions and answers where they are.
 * Each show method stops the sprite's old actions, then starts a new sequence; for the hand this
 * passes through showWhenTouchable(), which reveals it or leaves that to update() while the owning
 * GameLayer is waiting. The fields handHome, handTurnable and rubbing describe the current hand
 * hint for keepHandOnScreen() and tapHandPoint(). The hide methods stop the actions and park the
 * sprites far away.
 */
#include "game/toolkit/HintAnimation.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Sprite.h"
#include "engine/core/Texture2D.h"
#include "game/toolkit/ActivityFrame.h"

using namespace eng;

namespace {
// "For ever" in the game's own count of tap cycles.
constexpr unsigned int kEndlessRepeats = 4294967294u;

// The screen or popup the hint belongs to.
const GameLayer* ownerOf(const Node* hint) {
    // The nearest GameLayer above the hint wins. With none, the result is null and callers show
    // the hand without waiting.
    for (const Node* node = hint->getParent(); node; node = node->getParent())
        if (auto* layer = dynamic_cast<const GameLayer*>(node)) return layer;
    return nullptr;
}

Rect visibleWorld() {
    Size view = Director::getInstance()->getVisibleSize();
    return {0, 0, view.width, view.height};
}

// How much of `box` lies outside `view`.
float outside(const Rect& box, const Rect& view) {
    // Each overlap is held at 0 or more; otherwise a box that misses the view on both axes would
    // multiply two negatives into a false overlap. A 100 by 100 box reaching 30 units past the
    // left edge overlaps by 70 by 100, which leaves 3000 outside.
    float w = std::max(0.0f, std::min(box.getMaxX(), view.getMaxX()) - std::max(box.getMinX(), view.getMinX()));
    float h = std::max(0.0f, std::min(box.getMaxY(), view.getMaxY()) - std::max(box.getMinY(), view.getMinY()));
    return box.size.width * box.size.height - w * h;
}
}  // namespace

bool HintAnimation::init() {
    if (!Layer::init()) return false;
    hand = Sprite::create("Common_Indication_Hand.png");
    hand->setPosition(1000000, 1000000);
    hand->setOpacity(0);
    addChild(hand);

    ring = Sprite::create("Common_Indication_Round.png");
    ring->setPosition(1000000, 1000000);
    ring->setOpacity(0);
    addChild(ring);

    tapHand = Sprite::createWithTexture(hand->getTexture());
    // The anchor is the top-left corner, the fingertip, so placing, turning and scaling the hand
    // all leave the fingertip on its point.
    tapHand->setAnchorPoint({0, 1});
    // Hidden from the start, because the hand is not parked yet and isTapHandShowing() would
    // otherwise count it as showing.
    tapHand->setVisible(false);
    addChild(tapHand);

    arrow = Sprite::create("Common_ArrowIndication.png");
    arrow->setPosition(10000, 10000);
    addChild(arrow, 20);
    // Needed for update(), which reveals a waiting hand.
    scheduleUpdate();
    return true;
}

FiniteTimeAction* HintAnimation::showWhenTouchable() {
    return CallFunc::create([this] {
        const GameLayer* owner = ownerOf(this);
        // Read when the sequence gets here, after any delay, and not when the hint was asked for.
        handWaits = owner && owner->isWaiting();
        tapHand->setVisible(!handWaits);
        keepHandOnScreen();
    });
}

void HintAnimation::update(float) {
    if (handWaits) {
        const GameLayer* owner = ownerOf(this);
        // The hand's actions go on unseen meanwhile, so it may appear in the middle of a stroke or
        // tap. If the owner is gone, the wait ends as well.
        if (owner && owner->isWaiting()) return;
        handWaits = false;
        tapHand->setVisible(true);
    }
    // Repeated each frame, so the hand is turned again if its layer moves or changes scale.
    if (isTapHandShowing()) keepHandOnScreen();
}

void HintAnimation::keepHandOnScreen() {
    if (!handTurnable) return;
    // The fingertip stays; the hand swings round it: down-right as drawn,
    // then up-right, down-left, up-left.
    const Rect view = visibleWorld();
    const Size size = tapHand->getContentSize();
    // A rubbing hand sweeps 25 units either side.
    const float sweep = rubbing ? 25.0f : 0.0f;
    float best = -1, bestCut = 0;
    for (float turn : {0.0f, -90.0f, 90.0f, 180.0f}) {
        // Read from right to left: the hand is lowered by its height so that its top-left corner
        // is the origin, turned about that corner, moved to handHome and taken to world space.
        // Using handHome and the full size keeps the choice steady while the hand shrinks in a tap
        // or slides in a rub.
        AffineTransform placed = getNodeToWorldTransform() * AffineTransform::translation(handHome.x, handHome.y) *
                                 AffineTransform::rotation(turn) * AffineTransform::translation(0, -size.height);
        Rect box = placed.applyToRect({-sweep, 0, size.width + 2 * sweep, size.height});
        float cut = outside(box, view);
        if (best < 0 || cut < bestCut - 0.5f) {
            best = turn;
            bestCut = cut;
        }
        // Up to half a square unit outside still counts as whole, which absorbs rounding. As 0 is
        // tried first, a hand that fits as drawn is not turned.
        if (cut <= 0.5f) break;
    }
    if (tapHand->getRotation() != best) tapHand->setRotation(best);
}

// getBoundingBox() is in the space of the hand's parent, this layer, so the layer's own transform
// takes it to the world.
Rect HintAnimation::tapHandWorldBox() const {
    return getNodeToWorldTransform().applyToRect(tapHand->getBoundingBox());
}

Rect HintAnimation::arrowWorldBox() const { return getNodeToWorldTransform().applyToRect(arrow->getBoundingBox()); }

void HintAnimation::ShowTapHintHand(Vec2 at, float angle, float delay) {
    tapHand->stopAllActions();
    tapHand->setVisible(false);
    tapHand->setAnchorPoint({0, 1});
    tapHand->setRotation(angle);
    tapHand->setPosition(at);
    handHome = at;
    // Only an angle of exactly 0 leaves the hand free to be turned; any other is the caller's
    // choice and stays.
    handTurnable = angle == 0;
    rubbing = false;
    // One tap cycle lasts a second: 0.3 down, 0.1 held, 0.3 up and 0.3 at rest.
    auto* tap = Sequence::create(ScaleTo::create(0.3f, 0.8f), DelayTime::create(0.1f), ScaleTo::create(0.3f, 1.0f),
                                 DelayTime::create(0.3f));
    tapHand->runAction(
        Sequence::create(DelayTime::create(delay), showWhenTouchable(), Repeat::create(tap, kEndlessRepeats)));
}

void HintAnimation::ShowRubHand(Vec2 at) {
    tapHand->stopAllActions();
    tapHand->setAnchorPoint({0, 1});
    // A tap stopped halfway may have left the hand smaller, down to 0.8.
    tapHand->setScale(1);
    tapHand->setRotation(0);
    handHome = at;
    handTurnable = true;
    rubbing = true;
    tapHand->setPosition(at);
    // A child's rub: quick strokes either side of the place.
    Vec2 side{25, 0};
    // The speed is even at 125 units a second: 25 units in 0.2 s, 50 in 0.4 s and 25 in 0.2 s.
    // Around x 500 the hand goes to 475, then 525, then back.
    auto* strokes = Sequence::create(MoveTo::create(0.2f, at - side), MoveTo::create(0.4f, at + side),
                                     MoveTo::create(0.2f, at));
    tapHand->runAction(Sequence::create(showWhenTouchable(), Repeat::create(strokes, kEndlessRepeats)));
}

void HintAnimation::ShowTracingHand(const std::vector<Vec2>& stroke, float delay) {
    tapHand->stopAllActions();
    tapHand->setVisible(false);
    tapHand->setAnchorPoint({0, 1});
    tapHand->setRotation(0);
    tapHand->setScale(1);
    // A wait left from an earlier hint would let update() reveal the hand before this one's delay
    // is over.
    handWaits = false;
    rubbing = false;
    // A drawing hand keeps its turn as it goes.
    handTurnable = false;
    // An empty stroke has no starting point; the earlier hint is already stopped and the hand
    // stays hidden.
    if (stroke.empty()) return;
    tapHand->setPosition(stroke.front());
    // At a child's drawing pace: 250 units a second, then a rest at the end.
    std::vector<FiniteTimeAction*> moves;
    // Puts the hand back at the start on every repeat; without it the hand would glide there from
    // the end of the stroke.
    moves.push_back(Place::create(stroke.front()));
    // Each piece gets its time from its own length, so 500 units take 2 s.
    for (size_t i = 1; i < stroke.size(); ++i)
        moves.push_back(MoveTo::create(stroke[i].distance(stroke[i - 1]) / 250.0f, stroke[i]));
    moves.push_back(DelayTime::create(0.6f));
    tapHand->runAction(Sequence::create(DelayTime::create(delay), showWhenTouchable(),
                                        Repeat::create(Sequence::create(moves), kEndlessRepeats)));
}

void HintAnimation::ShowArrowHint(Vec2 at, float angle, float delay, int direction) {
    static const Vec2 offsets[8] = {{0, -15}, {0, 15}, {15, 0}, {-15, 0}, {-15, -15}, {15, 15}, {15, -15}, {-15, 15}};
    Vec2 offset = direction >= 0 && direction < 8 ? offsets[direction] : Vec2{0, 0};
    arrow->stopAllActions();
    arrow->setRotation(angle);
    // False until the delay is over, so isOnArrow() matches nothing in the meantime.
    arrowShowing = false;
    auto* bounce = Sequence::create(MoveTo::create(0.5f, at + offset), MoveTo::create(0.5f, at));
    // The resting point is recorded with the flag, since the sprite's own position swings with the
    // bounce.
    arrow->runAction(Sequence::create(DelayTime::create(delay), Place::create(at), CallFunc::create([this, at] {
                                          arrowShowing = true;
                                          arrowRest = at;
                                      }),
                                      Repeat::create(bounce, kEndlessRepeats)));
}

void HintAnimation::HideHint() {
    for (Sprite* s : {hand, ring}) {
        // The actions stop before the sprite is parked, or a running move would bring it back.
        s->stopAllActions();
        s->setPosition(10000, 100000);
        s->setOpacity(0);
    }
    arrow->stopAllActions();
    arrow->setPosition(10000, 10000);
    arrow->setAnchorPoint({0.5f, 0.5f});
    arrowShowing = false;
    HideTapHand();
}

// Visibility is left as it was; the parked position is what makes isTapHandShowing() answer false.
void HintAnimation::HideTapHand() {
    tapHand->stopAllActions();
    tapHand->setPosition(10000, 10000);
    handWaits = false;
    rubbing = false;
}

void HintAnimation::HideArrowHint() {
    arrow->stopAllActions();
    arrow->setPosition(10000, 10000);
    arrowShowing = false;
}

// Parked hands sit 10000 units away; anything that far is off screen.
bool HintAnimation::isTapHandShowing() const {
    Vec2 p = tapHand->getPosition();
    return tapHand->isVisible() && std::abs(p.x) < 5000 && std::abs(p.y) < 5000;
}

// A rubbing hand marks the middle of its strokes.
Vec2 HintAnimation::tapHandPoint() const { return rubbing ? handHome : tapHand->getPosition(); }

bool HintAnimation::isOnArrowAt(const Node* picture, Vec2 rest) const {
    // The parent is needed to turn the picture's box into world units.
    if (!picture || !picture->getParent()) return false;
    // On the screen, as the child sees them: the layer may be scaled.
    const Rect box = picture->getBoundingBox();
    const Vec2 centre = picture->getParent()->convertToWorldSpace({box.getMidX(), box.getMidY()});
    // The arrow points down; its bounce takes the tip 15 lower.
    const Vec2 middle = convertToWorldSpace(rest);
    const Vec2 tip = convertToWorldSpace(rest - Vec2{0, arrow->getContentSize().height / 2 + 15});
    // Finds the nearest point on the line from the arrow's middle to its lowest tip. With the
    // middle at y 400 and an arrow 90 high at scale 1, the tip reaches 340: a picture at y 370 is
    // measured sideways only, and one at 320 is measured from 340. The clamp needs the tip no
    // higher than the middle.
    const float below = std::clamp(middle.y - centre.y, 0.0f, middle.y - tip.y);
    return centre.distance({middle.x, middle.y - below}) <= 20.5f;
}
