/*
 * Runs the matching board as a drag loop over parallel arrays, where one index names a shape, its
 * thumb and its shadow. A touch hides the thumb and brings the large shape to the finger, each
 * move tests it against its shadow, and a release sends it back unless it was placed first.
 * selectedShape ties the three touch handlers together, while offeredCount both deals out the
 * shuffled order and tells when the game is over.
 */
#include "game/baby/Shadow_Match.h"

#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/core/Sprite.h"
#include "game/baby/BabyPlaying.h"
#include "game/baby/PieceOrder.h"
#include "game/shell/Globals.h"
#include "game/toolkit/Helpers.h"

using namespace eng;

namespace {

constexpr int kPlacedTag = 1;
// Far off the screen: a shape waits here until its thumb is picked.
const Vec2 kParked{100000, 100000};

// The side panel's slots, top to bottom.
constexpr Vec2 kThumbSlots[3] = {{209.57f, 528.96f}, {209.57f, 378}, {209.57f, 228}};
// Where each shape's shadow lies on the board.
constexpr Vec2 kShadowPositions[5] = {
    {758.54f, 206.69f}, {466.06f, 221.07f}, {736.83f, 552.92f}, {623.72f, 388.79f}, {450.07f, 545.74f}};

}  // namespace

bool Shadow_Match::init() {
    if (!Layer::init()) return false;
    selectedShape = -1;
    offeredCount = 2;
    addDimBackdrop(this, 150)->setContentSize({2600, 975.36f});
    background = createSprite(this, "BP_SM_Bg.png", {608.87f, 399.58f});
    holdTimer = background;
    sidePanel = createSprite(this, "BP_SM_SidePanel.png", {207, 381});
    std::copy(std::begin(kThumbSlots), std::end(kThumbSlots), thumbSlots.begin());
    std::copy(std::begin(kShadowPositions), std::end(kShadowPositions), shadowPositions.begin());
    pieceOrder = shuffledPieceOrder(5);
    for (int s = 0; s < 5; ++s) {
        shapeThumbs[s] = createSprite(this, numbered("BP_SM_PanelItem", s + 1), thumbSlots[s], 1);
        // Scale 0 means not yet offered, and both canPick and the nudge skip such a thumb.
        shapeThumbs[s]->setScale(0);
        shapes[s] = createSprite(this, numbered("BP_SM_UseItem", s + 1), kParked, 10);
        shadows[s] = createSprite(this, numbered("BP_SM_Shadow", s + 1), shadowPositions[s], 1);
    }
    // With an order of 3, 0, 4, 1, 2, shapes 3, 0 and 4 fill the slots from the top. Placing shape
    // 0 then raises offeredCount from 2 to 3, and shape 1 appears in the middle slot.
    for (int slot = 0; slot < 3; ++slot) {
        Sprite* thumb = shapeThumbs[pieceOrder[slot]];
        thumb->setScale(1);
        thumb->setPosition(thumbSlots[slot]);
    }
    scheduleTouchRegister(2.0f);
    Nudge::addTo(this, [this] { return nextStep(); }, Nudge::kNoHintsSeconds);
    return true;
}

// --- Touches --------------------------------------------------------------

bool Shadow_Match::onTouchBegan(Touch* touch, Event*) {
    touchLocation = touchInLayer(touch);
    if (isHeld()) return true;
    for (int s = 0; s < 5; ++s) {
        if (!canPick(s)) continue;
        TapSound();
        selectedShape = s;
        shapeThumbs[s]->setOpacity(0);
        shapes[s]->setPosition(touchLocation + Vec2{0, 100});
    }
    return true;
}

std::optional<NudgeStep> Shadow_Match::nextStep() const {
    return nextPieceStep(shapeThumbs, shadowPositions, pieceOrder, selectedShape, kPlacedTag);
}

// Only an offered thumb still in the panel can be taken.
bool Shadow_Match::canPick(int shape) const {
    const Sprite* thumb = shapeThumbs[shape];
    return thumb->getBoundingBox().containsPoint(touchLocation) && thumb->getScaleX() > 0 &&
           thumb->getTag() != kPlacedTag && thumb->getOpacity() == 255;
}

void Shadow_Match::onTouchMoved(Touch* touch, Event*) {
    if (selectedShape == -1) return;
    touchLocation = touchInLayer(touch);
    Sprite* shape = shapes[selectedShape];
    shape->setPosition(touchLocation + Vec2{0, 100});
    shape->setLocalZOrder(10);
    // Only its own shadow takes it.
    if (shape->getBoundingBox().containsPoint(shadowPositions[selectedShape])) placeShape(selectedShape);
}

void Shadow_Match::placeShape(int s) {
    Sprite* thumb = shapeThumbs[s];
    thumb->setTag(kPlacedTag);
    // Above the shadows at 1, but below a shape being dragged at 10.
    shapes[s]->setLocalZOrder(2);
    shapes[s]->setPosition(shadowPositions[s]);
    AddParticle(this, shadowPositions[s], false, true, 100, true);
    ++offeredCount;
    AppriciationSound(this);
    if (offeredCount <= 4) {
        // The next shape takes the slot just freed.
        Sprite* next = shapeThumbs[pieceOrder[offeredCount]];
        next->setScale(1);
        next->setPosition(thumb->getPosition());
    }
    // The count starts at 2 and grows by one with each placed shape, so the fifth brings it to 7;
    // at 5 and 6 nothing is left to offer.
    if (offeredCount == 7) {
        // One stage only: the game is won outright.
        babyPlayingItem = 4;
        background->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] {
                                                   handBackTo<BabyPlaying>(
                                                       [](BabyPlaying& room) { room.ResetLevel(2); });
                                               })));
    }
    // Ends the drag while the finger may still be down, so later moves and the release of this
    // touch leave the placed shape alone.
    selectedShape = -1;
}

// Let go off its shadow: the shape flies back and its thumb shows again.
void Shadow_Match::onTouchEnded(Touch* touch, Event* event) {
    ListenerLayer::onTouchEnded(touch, event);
    if (selectedShape == -1) return;
    int s = selectedShape;
    shapes[s]->setLocalZOrder(1);
    // The thumb returns after 0.19 s, later than the 0.1 s flight, and canPick wants full opacity,
    // so the shape is parked before it can be taken again.
    shapeThumbs[s]->runAction(Sequence::create(DelayTime::create(0.19f), FadeTo::create(0, 255)));
    shapes[s]->runAction(Sequence::create(MoveTo::create(0.1f, thumbSlots[s]), Place::create(kParked)));
    selectedShape = -1;
}
