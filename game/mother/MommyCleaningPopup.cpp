/*
 * Treats the fish in two passes over the same three injuries: tweezers pull out each thorn, then a
 * band-aid covers each wound. Touching a thumb puts its tool in the hand, each move tries the tool
 * on the targets, and each success uses the held tool up, so it has to be taken again for the next
 * one. Opacity holds the state of thumbs, thorns and wounds. thornPulled opens the second pass
 * once the third thorn is out, and covering the last wound leads to finish, which hands control
 * back to the scene.
 */
#include "game/mother/MommyCleaningPopup.h"

#include <tuple>

#include "engine/actions/Actions.h"
#include "engine/core/Sprite.h"
#include "game/mother/MommyCleaning.h"
#include "game/shell/SettingPanel.h"
#include "game/toolkit/Helpers.h"
#include "game/toolkit/HintAnimation.h"
#include "game/toolkit/NodeMarks.h"
#include "game/toolkit/Nudge.h"

using namespace eng;

namespace {

// A thorn, the wound under it and the band-aid that covers it.
struct Injury {
    Vec2 thorn;
    float thornRotation;
    Vec2 wound;
    float woundRotation;
    Vec2 bandAid;
    float bandAidRotation;
    // Where the tweezers stop to grip the thorn.
    Vec2 tweezersStop;
};

// The row number is also the index into thorns, wounds and bandAids. Each stop lies to the right
// of and below its thorn, for example {559, 312} for {534, 384}, because the tweezers grip with
// their top-left corner.
constexpr Injury injuries[3] = {
    {{534, 384}, 0, {538, 389}, 0, {538, 386}, 331, {559, 312}},
    {{644, 401}, 67, {641, 400}, 0, {641, 400}, 331, {675, 325}},
    {{698, 363}, 127, {698, 361}, 59, {698, 361}, 14, {737, 281}},
};

// A thorn still in is open to touch, a pulled one treated; a covered wound 0.
constexpr int thornStuck = kOpenToTouch;
constexpr int thornOut = kShownButClosed;

}  // namespace

// --- Building the popup -------------------------------------------------------

bool MommyCleaningPopup::init() {
    if (!Layer::init()) return false;
    std::tie(settingPanel, hint) = addLevelOverlays(this, 80);
    registerListeners();

    backdrop = createSprite(this, "DVP_BlackTransparent.png", {650, 384});
    holdTimer = backdrop;
    createSprite(this, "MCleaning_Popup_bg.png", {648, 422});
    createSprite(this, "MCleaning_Popup_down-back.png", {648, 176});
    addFish();
    addThumbs();
    addArrowHints();
    // The tool on the plate.
    Nudge::addTo(this, [this] { return tapOnFirstReady(this, toolThumbs, [](const Node* thing) { return thing->getTag() != kTakenTag; }); });
    return true;
}

void MommyCleaningPopup::addFish() {
    createSprite(this, "MCleaning_Popup_Char_fish.png", {647, 399});
    for (int k = 0; k < 3; ++k) {
        wounds[k] = createSprite(this, "MCleaning_Popup_blood.png", injuries[k].wound);
        wounds[k]->setRotation(injuries[k].woundRotation);
    }
    for (int k = 0; k < 3; ++k) {
        bandAids[k] = createSprite(this, "MCleaning_Popup_ToolBandad.png", injuries[k].bandAid);
        bandAids[k]->setRotation(injuries[k].bandAidRotation);
        bandAids[k]->setVisible(false);
        bandAids[k]->setScale(0.6f);
    }
    for (int k = 0; k < 3; ++k) {
        thorns[k] = createSprite(this, "MCleaning_Popup_thorn.png", injuries[k].thorn);
        thorns[k]->setRotation(injuries[k].thornRotation);
    }
}

void MommyCleaningPopup::addThumbs() {
    toolThumbs.push_back(createSprite(this, "MCleaning_Popup_Thumb3.png", {588, 176}, 15));
    toolThumbs.push_back(createSprite(this, "MCleaning_Popup_Thumb2.png", {692, 176}, 15));
    // takeTool accepts a thumb only at 255, so the band-aid can't be taken until thornPulled
    // raises it from 150.
    for (Sprite* thumb : toolThumbs) thumb->setOpacity(150);
    toolThumbs[Tweezers]->setOpacity(255);
}

void MommyCleaningPopup::addArrowHints() {
    for (HintAnimation*& arrow : arrowHints) {
        arrow = createLayer<HintAnimation>();
        addChild(arrow, 20);
    }
    hint->ShowTapHintHand(toolThumbs[Tweezers]->getPosition(), 0, 0.6f);
}

// --- Touches ------------------------------------------------------------------

bool MommyCleaningPopup::onTouchBegan(Touch* touch, Event*) {
    touchLocation = touchInLayer(touch);
    if (isHeld()) return false;
    for (int i = 0; i < static_cast<int>(toolThumbs.size()) && !isToolHeld; ++i) takeTool(i);
    return true;
}

void MommyCleaningPopup::onTouchMoved(Touch* touch, Event*) {
    touchLocation = touchInLayer(touch);
    if (isHeld() || !isToolHeld) return;
    heldTool->setPosition(touchLocation);
    if (heldTool->getTag() == Tweezers)
        pullThornUnderTweezers();
    else
        coverWoundUnderBandAid();
}

void MommyCleaningPopup::onTouchEnded(Touch* touch, Event*) {
    touchLocation = touchInLayer(touch);
    if (isHeld()) return;
    if (isToolHeld) putToolBack();
    logTouch(touchLocation);
}

void MommyCleaningPopup::letGoOfCancelledTouch() {
    if (!isHeld() && isToolHeld) putToolBack();
}

// --- Taking and letting go ----------------------------------------------------

bool MommyCleaningPopup::takeTool(int i) {
    Sprite* thumb = toolThumbs[i];
    if (!thumb->getBoundingBox().containsPoint(touchLocation) || !thumb->isVisible() || thumb->getTag() == kTakenTag ||
        thumb->getOpacity() != 255)
        return false;
    hint->stopAllActions();
    hint->HideHint();
    TapSound();
    ShowHint(i);
    // The thumb stays in view while its tool is in the hand.
    thumb->setTag(kTakenTag);
    const char* inHand = i == Tweezers ? "MCleaning_Popup_TTwizzer_opem.png" : "MCleaning_Popup_ToolBandad.png";
    heldTool = createSprite(this, inHand, touchLocation, 100);
    heldTool->setTag(i);
    isToolHeld = true;
    return true;
}

// Thorns pulled and wounds covered stay so.
void MommyCleaningPopup::putToolBack() {
    int i = heldTool->getTag();
    HideAllArrowHint();
    hint->HideHint();
    tapHandAt(i);
    isToolHeld = false;
    toolThumbs[i]->setTag(0);
    toolThumbs[i]->setVisible(true);
    heldTool->removeFromParent();
    heldTool = nullptr;
}

void MommyCleaningPopup::tapHandAt(int thumb) { hint->ShowTapHintHand(toolThumbs[thumb]->getPosition(), 0, 0); }

// --- Thorns -------------------------------------------------------------------

// The tweezers grip with a 60 x 60 square around their top-left corner.
void MommyCleaningPopup::pullThornUnderTweezers() {
    Rect box = heldTool->getBoundingBox();
    // With the box's left edge at 500 and its top at 400, the square covers x 475 to 535 and y 375
    // to 435.
    Rect tip{box.getMinX() - 25, box.getMaxY() - 25, 60, 60};
    // Carrying the tweezers onto the arrow counts as reaching the thorn it points at, the first
    // one still in. At -1 no k matches.
    const int aimedAt = arrowHints[0]->isOnArrow(heldTool) ? firstLeft(thorns) : -1;
    for (int k = 0; k < 3; ++k)
        if (thorns[k]->getOpacity() == thornStuck &&
            (thorns[k]->getBoundingBox().intersectsRect(tip) || k == aimedAt)) {
            // One thorn per take: pullThorn clears heldTool, so a second call in this loop would
            // work on a null tool.
            pullThorn(k);
            return;
        }
}

void MommyCleaningPopup::pullThorn(int k) {
    // Marked before the animation starts, so firstLeft and the touch test pass over this thorn
    // from now on.
    thorns[k]->setOpacity(thornOut);
    HideAllArrowHint();
    isToolHeld = false;
    Touch_Method(2.0f);

    Sprite* tweezers = heldTool;
    heldTool = nullptr;
    auto* grip = CallFunc::create([this, tweezers, k] {
        tweezers->setTexture("MCleaning_Popup_TTwizzer_close.png");
        thorns[k]->runAction(Sequence::create(MoveBy::create(0.5f, {0, -80}), MoveBy::create(1.5f, {0, -800})));
        PlaySound("clip put on cloth.mp3");
    });
    // The tweezers arrive at 0.3 s, go down 80 together with the thorn until 0.8 s and have faded
    // at 1.1 s, when thornPulled runs. The thorn falls on by itself until 2.3 s.
    tweezers->runAction(Sequence::create(MoveTo::create(0.3f, injuries[k].tweezersStop), grip,
                                         MoveBy::create(0.5f, {0, -80}), FadeTo::create(0.3f, 0),
                                         CallFunc::create([this, k] { thornPulled(k); }), RemoveSelf::create()));
}

// The band-aid only becomes active once the third thorn is out.
void MommyCleaningPopup::thornPulled(int k) {
    AddParticle(this, wounds[k]->getPosition(), false, true, 1000, true);
    AppriciationSound(this);
    // pullThorn doesn't go through putToolBack, so the thumb is still marked taken. Clearing the
    // tag here lets the tweezers be taken for the next thorn.
    toolThumbs[Tweezers]->setTag(0);
    bool allOut = true;
    for (Sprite* thorn : thorns) allOut = allOut && thorn->getOpacity() == thornOut;
    if (allOut) {
        toolThumbs[BandAid]->setOpacity(255);
        toolThumbs[Tweezers]->setOpacity(150);
        tapHandAt(BandAid);
    } else {
        tapHandAt(Tweezers);
    }
}

// --- Wounds -------------------------------------------------------------------

void MommyCleaningPopup::coverWoundUnderBandAid() {
    const int aimedAt = arrowHints[0]->isOnArrow(heldTool) ? firstLeft(wounds) : -1;
    for (int k = 0; k < 3; ++k)
        if (wounds[k]->getOpacity() == 255 &&
            (wounds[k]->getBoundingBox().containsPoint(heldTool->getPosition()) || k == aimedAt)) {
            // The return is needed because the next round would read the position of heldTool,
            // which coverWound has cleared.
            coverWound(k);
            return;
        }
}

void MommyCleaningPopup::coverWound(int k) {
    // Opacity 0 both hides the wound and marks it covered. The band-aid couldn't serve as the
    // mark, since it slides away 1.5 s later.
    wounds[k]->setOpacity(0);
    bandAids[k]->setVisible(true);
    HideAllArrowHint();
    bandAids[k]->runAction(Sequence::create(DelayTime::create(1.5f), MoveBy::create(1.0f, {0, -800})));
    AddParticle(this, wounds[k]->getPosition(), false, true, 1000, true);
    AppriciationSound(this);
    toolThumbs[BandAid]->setTag(0);

    bool anyOpen = false;
    // Runs after this wound has gone to 0, so the third cover finds none open and ends the popup.
    for (Sprite* wound : wounds) anyOpen = anyOpen || wound->getOpacity() != 0;
    if (anyOpen) {
        tapHandAt(BandAid);
    } else {
        toolThumbs[BandAid]->setOpacity(150);
        runAction(Sequence::create(DelayTime::create(1.5f), CallFunc::create([this] { finish(); })));
    }
    isToolHeld = false;
    Touch_Method(1.5f);
    heldTool->removeFromParent();
    heldTool = nullptr;
}

void MommyCleaningPopup::finish() {
    PopupClose(this, {0, 0}, 0);
    // VacumeCome sends the fish off and brings the vacuum cleaner; without this call the level
    // would not go on.
    handBackTo<MommyCleaning>([](MommyCleaning& scene) { scene.VacumeCome(); });
}

// --- Hints --------------------------------------------------------------------

void MommyCleaningPopup::ShowHint(int tool) {
    // A single arrow marks the first target left, so the drag methods can work out what it points
    // at by calling firstLeft again.
    const std::array<Sprite*, 3>& targets = tool == Tweezers ? thorns : wounds;
    const int k = firstLeft(targets);
    if (k >= 0) arrowHints[0]->ShowArrowHint(targets[k]->getPosition() + Vec2{0, 50}, 0, 0, 0);
}

// The thorn or wound the arrow points at: the picture carried onto the
// arrow works on it.
int MommyCleaningPopup::firstLeft(const std::array<eng::Sprite*, 3>& targets) {
    // Thorns are compared with thornStuck elsewhere and with 255 here, so the two values have to
    // agree or the arrow and the tweezers would choose differently.
    for (int k = 0; k < 3; ++k)
        if (targets[k]->getOpacity() == 255) return k;
    return -1;
}

void MommyCleaningPopup::HideAllArrowHint() {
    // Unlike the scene's method of the same name, this leaves the tap hand alone, so putToolBack
    // hides it separately.
    for (HintAnimation* arrow : arrowHints) arrow->HideArrowHint();
}
