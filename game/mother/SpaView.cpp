#include "game/mother/SpaView.h"

#include <tuple>

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Sprite.h"
#include "engine/services/Log.h"
#include "engine/widgets/ParticleSystem.h"
#include "game/shell/SettingPanel.h"
#include "game/toolkit/Helpers.h"
#include "game/toolkit/HintAnimation.h"
#include "game/toolkit/NodeMarks.h"
#include "game/toolkit/Nudge.h"

using namespace eng;

namespace {

// A thumb on the plate and the tool it gives into the hand.
struct Tool {
    const char* thumb;
    Vec2 onPlate;
    const char* inHand;    // null: the thumb's own picture (the towel)
    bool thumbStaysShown;  // the thumb stays on the plate while its tool is in the hand
    bool showers;          // the shower runs, with its sound and water
};

// By step.
constexpr Tool tools[13] = {
    {"Spa_Thumb_shampoo.png", {106, 103}, "Me_hand_2.png", true, false},
    {"Spa_Thumb_shower.png", {90, 114}, "Spa_Use_Shower.png", false, true},
    {"Spa_Thumb_towel.png", {110, 58}, nullptr, false, false},
    {"Spa_Thumb_BlueMask.png", {87, 80}, "Spa_Thumb_BlueMaskBrush.png", true, false},
    {"Spa_Thumb_shower.png", {90, 114}, "Spa_Use_Shower.png", false, true},
    {"Spa_Thumb_GreenMask.png", {87, 80}, "Spa_Thumb_GreenMaskBrush.png", true, false},
    {"Spa_Thumb_shower.png", {90, 114}, "Spa_Use_Shower.png", false, true},
    {"Spa_Thumb_nose.png", {100, 41}, "Spa_Use_Nose.png", false, false},
    {"Spa_Thumb_mask.png", {101, 88}, "Spa_Use_EyeDurt1.png", true, false},
    {"Spa_Thumb_mask.png", {101, 88}, "Spa_Use_EyeDurt2.png", true, false},
    {"Spa_Thumb_pimpal-remover.png", {102, 44}, "Spa_Use_Pimple.png", false, false},
    {"Spa_Thumb_Lemon.png", {104, 42}, "Spa_Use_lemon.png", true, false},
    {"Spa_Thumb_Lemon.png", {104, 42}, "Spa_Use_lemon.png", true, false},
};

constexpr Vec2 plateInPlace{930, 78};
constexpr Vec2 pimpleSpots[5] = {{572, 260}, {685, 199}, {726, 240}, {690, 269}, {642, 352}};
constexpr int pimpleStep = 10;

enum class HitPoint { ToolPosition, BrushTip };

// What follows a drop on the spot.
enum class AfterDrop {
    NextPlate,          // the plate changes at once
    SecondOfPair,       // the plate stays and offers the second patch or slice
    SlideOffNextPlate,  // the spot does its work, slides off the face, then the plate changes
    SlideOffLevelDone,  // the same, and the level is done
};

// A sprite of the face, as the step tables name it.
using FacePart = Sprite* SpaView::*;

// The row of a step table that belongs to `step`, or null.
template <class Row, size_t N>
const Row* rowOfStep(const Row (&rows)[N], int step) {
    for (const Row& row : rows)
        if (row.step == step) return &row;
    return nullptr;
}

}  // namespace

// --- Step tables -------------------------------------------------------------

// Rubbing fills the target, rinsing empties it: one unit of opacity per
// touch-move event whose hit point is over the target.
struct SpaView::RubStep {
    int step;
    FacePart target;
    HitPoint hitPoint;
    int change;
    const char* sound;  // null: the shower's own loop is playing
    int doneAt;         // rubbing is done at this opacity or more, rinsing at this or less
};

const SpaView::RubStep SpaView::rubSteps[6] = {
    {0, &SpaView::shampooFoam, HitPoint::ToolPosition, +1, "shampoo rub.mp3", 241},
    {1, &SpaView::shampooFoam, HitPoint::ToolPosition, -1, nullptr, 14},
    {3, &SpaView::blueMask, HitPoint::BrushTip, +1, "shampoo rub.mp3", 241},
    {4, &SpaView::blueMask, HitPoint::ToolPosition, -1, nullptr, 14},
    {5, &SpaView::greenMask, HitPoint::BrushTip, +1, "shampoo rub.mp3", 241},
    {6, &SpaView::greenMask, HitPoint::ToolPosition, -1, nullptr, 14},
};

// A tool dropped on its spot: done once the tool's bounding box covers the
// test point while the spot sprite is still hidden.
struct SpaView::DropStep {
    int step;
    FacePart testPoint;
    FacePart spot;
    FacePart hides;  // the hair under the towel (or null)
    FacePart fades;  // the dirt the strip or the patches lift (or null)
    float hold;      // 0: none
    AfterDrop then;
    FacePart partner;  // the first of a pair, sliding off with the second (or null)
};

const SpaView::DropStep SpaView::dropSteps[6] = {
    {2, &SpaView::towelWrap, &SpaView::towelWrap, &SpaView::hairLayer, nullptr, 0, AfterDrop::NextPlate, nullptr},
    {7, &SpaView::noseDirt, &SpaView::noseStrip, nullptr, &SpaView::noseDirt, 4, AfterDrop::SlideOffNextPlate, nullptr},
    {8, &SpaView::eyePatch1, &SpaView::eyePatch1, nullptr, nullptr, 1, AfterDrop::SecondOfPair, nullptr},
    {9, &SpaView::eyePatch2, &SpaView::eyePatch2, nullptr, &SpaView::eyeDirt, 4, AfterDrop::SlideOffNextPlate,
     &SpaView::eyePatch1},
    {11, &SpaView::lemonSlice1, &SpaView::lemonSlice1, nullptr, nullptr, 1, AfterDrop::SecondOfPair, nullptr},
    {12, &SpaView::lemonSlice2, &SpaView::lemonSlice2, nullptr, nullptr, 4, AfterDrop::SlideOffLevelDone,
     &SpaView::lemonSlice1},
};

// The arrow bounces `dy` above its target; the pimple step's target is the
// first pimple still there (null here).
struct SpaView::ArrowTarget {
    FacePart target;
    float dy;
};

const SpaView::ArrowTarget SpaView::arrowTargets[13] = {
    {&SpaView::blueMask, 180},    // 0 shampoo: up in the hair
    {&SpaView::blueMask, 180},    // 1 shower
    {&SpaView::towelWrap, 50},    // 2 towel
    {&SpaView::blueMask, 50},     // 3 blue mask
    {&SpaView::blueMask, 50},     // 4 shower
    {&SpaView::blueMask, 50},     // 5 green mask
    {&SpaView::blueMask, 50},     // 6 shower
    {&SpaView::noseDirt, 50},     // 7 nose strip
    {&SpaView::eyePatch1, 50},    // 8 eye patch
    {&SpaView::eyePatch2, 50},    // 9 eye patch
    {nullptr, 50},                // 10 pimple remover
    {&SpaView::lemonSlice1, 50},  // 11 lemon slice
    {&SpaView::lemonSlice2, 50},  // 12 lemon slice
};

// --- Building the scene ------------------------------------------------------

bool SpaView::init() {
    if (!Layer::init()) return false;
    pimplesRemoved = 0;
    std::tie(settingPanel, hint) = addLevelOverlays(this, 80);
    registerListeners();

    background = createSprite(this, "Spa_BG.png", {650, 384});
    holdTimer = background;
    WaterBubble(this, {650, 0}, 0);

    addToolPlate();
    addToolThumbs();
    addFaceLayers();
    addArrowHints();
    // The tool on the plate.
    Nudge::addTo(this, [this] { return tapOnFirstReady(this, toolThumbs, [](const Node* thing) { return thing->getTag() != kTakenTag; }); });
    return true;
}

void SpaView::addToolPlate() {
    toolPlate = createSprite(this, "Spa_PLate.png", {1730, 78}, 15);
    toolPlate->setIgnoreAnchorPointForPosition(true);
    ToolEntry(toolPlate, plateInPlace, 0.5f);
    Touch_Method(1.2f);
}

void SpaView::addToolThumbs() {
    for (int step = 0; step < 13; ++step) {
        toolThumbs[step] = createSprite(toolPlate, tools[step].thumb, tools[step].onPlate, 15);
        toolThumbs[step]->setOpacity(0);
    }
    toolThumbs[0]->setOpacity(255);
    runAction(Sequence::create(DelayTime::create(1.1f),
                               CallFunc::create([this] { hint->ShowTapHintHand(thumbPoint(0), 0, 0); })));
}

void SpaView::addFaceLayers() {
    face = createSprite(this, "Spa_face.png", {655, 263});
    hairLayer = createSprite(this, "Spa_wet-hair.png", {653, 258});
    eyeDirt = createSprite(this, "Spa_Durt_eye-dirt.png", {655, 293});
    noseDirt = createSprite(this, "Spa_Durt_nose.png", {657, 283});
    for (int i = 0; i < 5; ++i) pimples[i] = createSprite(this, "Spa_Pimple1.png", pimpleSpots[i]);
    towelWrap = createSprite(this, "Spa_Use_towel.png", {653, 459});
    towelWrap->setVisible(false);
    noseStrip = createSprite(this, "Spa_Use_Nose.png", {657, 283});
    noseStrip->setVisible(false);
    shampooFoam = createSprite(this, "Spa_ShampooD.png", {658, 299});
    shampooFoam->setOpacity(0);
    blueMask = createSprite(this, "Spa_Mask_blue.png", {654, 296});
    blueMask->setOpacity(0);
    greenMask = createSprite(this, "Spa__Mask_green.png", {654, 296});
    greenMask->setOpacity(0);
    eyePatch1 = createSprite(this, "Spa_Use_EyeDurt1.png", {585, 289});
    eyePatch1->setVisible(false);
    eyePatch2 = createSprite(this, "Spa_Use_EyeDurt2.png", {723, 287});
    eyePatch2->setVisible(false);
    lemonSlice1 = createSprite(this, "Spa_Use_lemon.png", {582, 320});
    lemonSlice1->setVisible(false);
    lemonSlice2 = createSprite(this, "Spa_Use_lemon.png", {725, 318});
    lemonSlice2->setVisible(false);
}

void SpaView::addArrowHints() {
    for (HintAnimation*& arrow : arrowHints) {
        arrow = createLayer<HintAnimation>();
        addChild(arrow, 20);
    }
}

// --- Touches -----------------------------------------------------------------

bool SpaView::onTouchBegan(Touch* touch, Event*) {
    touchLocation = touchInLayer(touch);
    if (isHeld()) return false;
    Vec2 onPlate = toolPlate->convertTouchToNodeSpace(touch);
    for (int step = 0; step < 13 && !isToolHeld; ++step)
        if (canTakeThumb(step, onPlate)) pickUpTool(step);
    return true;
}

void SpaView::onTouchMoved(Touch* touch, Event*) {
    touchLocation = touchInLayer(touch);
    if (isHeld() || !isToolHeld) return;
    heldTool->setPosition(touchLocation);
    int step = heldTool->getTag();
    if (const RubStep* rub = rowOfStep(rubSteps, step))
        rubWith(*rub);
    else if (const DropStep* drop = rowOfStep(dropSteps, step))
        dropOnSpot(*drop);
    else if (step == pimpleStep)
        squeezePimplesUnderRemover();
}

void SpaView::onTouchEnded(Touch* touch, Event*) {
    touchLocation = touchInLayer(touch);
    if (isHeld()) return;
    if (isToolHeld) putToolBack();
    logTouch(touchLocation);
}

void SpaView::letGoOfCancelledTouch() {
    if (!isHeld() && isToolHeld) putToolBack();
}

// --- Taking and letting go ---------------------------------------------------

bool SpaView::canTakeThumb(int step, Vec2 onPlate) const {
    Sprite* thumb = toolThumbs[step];
    return thumb->getBoundingBox().containsPoint(onPlate) && thumb->isVisible() && thumb->getTag() != kTakenTag &&
           thumb->getOpacity() == 255;
}

void SpaView::pickUpTool(int step) {
    hint->stopAllActions();
    hint->HideHint();
    TapSound();
    ShowHint(step);

    Sprite* thumb = toolThumbs[step];
    thumb->setVisible(false);
    thumb->setTag(kTakenTag);
    const Tool& tool = tools[step];
    heldTool = tool.inHand ? createSprite(this, tool.inHand, touchLocation, 100)
                           : createSprite(this, thumb->getTexture(), touchLocation, 100);
    if (tool.showers) turnOnShower();
    thumb->setVisible(tool.thumbStaysShown);
    heldTool->setTag(step);
    isToolHeld = true;
}

void SpaView::turnOnShower() {
    effectId = audio().playEffect("shower.mp3", true, 1.0f, 0.0f, 1.0f);
    Size size = heldTool->getContentSize();
    ParticleSystem* water = ParticleSystemQuad::create("shower_view1_particle.plist");
    water->setPosition(size.width / 2 - 20, size.height / 2 + 15);
    heldTool->addChild(water, 1);
}

// Letting go before the step is done puts the tool back on the plate; what
// was rubbed, rinsed or squeezed stays.
void SpaView::putToolBack() {
    int step = heldTool->getTag();
    HideAllArrowHint();
    audio().stopEffect(effectId);
    hint->HideHint();
    hint->ShowTapHintHand(thumbPoint(step), 0, 0);
    isToolHeld = false;
    toolThumbs[step]->setTag(0);
    toolThumbs[step]->setVisible(true);
    dropHeldTool();
}

void SpaView::dropHeldTool() {
    heldTool->removeFromParent();
    heldTool = nullptr;
}

// --- Rubbing and rinsing -----------------------------------------------------

void SpaView::rubWith(const RubStep& row) {
    Sprite* target = this->*row.target;
    Rect tool = heldTool->getBoundingBox();
    Vec2 hit = row.hitPoint == HitPoint::BrushTip ? Vec2{tool.getMidX(), tool.getMaxY() - 20} : heldTool->getPosition();
    if (!target->getBoundingBox().containsPoint(hit)) return;

    int shown = target->getOpacity();
    if (row.change > 0 && shown < 255) target->setOpacity(shown + 1);
    if (row.change < 0 && shown > 0) target->setOpacity(shown - 1);
    if (row.sound) meterRubSound(target);
    HideAllArrowHint();

    shown = target->getOpacity();
    if (row.change > 0 && shown >= row.doneAt) finishRubStep(row.step, target);
    if (row.change < 0 && shown <= row.doneAt) finishRinseStep(row.step, target);
}

// The target itself is the rub sound's timer: one play, then 2 s of quiet.
void SpaView::meterRubSound(Sprite* target) {
    if (target->getNumberOfRunningActions() > 0) return;
    target->runAction(DelayTime::create(2.0f));
    PlaySound("shampoo rub.mp3");
}

void SpaView::finishRubStep(int step, Sprite* target) {
    AddParticle(this, target->getPosition(), false, true, 1000, true);
    AppriciationSound(this);
    target->setOpacity(255);
    log("Done");
    isToolHeld = false;
    Touch_Method(2.0f);
    dropHeldTool();
    scheduleOnce([this, step](float) { ToolsEntry(step); }, 1.0f, "ToolsEntry");
}

void SpaView::finishRinseStep(int step, Sprite* target) {
    AddParticle(this, target->getPosition(), false, true, 1000, true);
    AppriciationSound(this);
    target->setOpacity(0);
    isToolHeld = false;
    audio().stopEffect(effectId);
    Touch_Method(2.0f);
    dropHeldTool();
    toolThumbs[step]->setVisible(true);
    // The first rinse washes the shampoo out of the hair.
    if (step == 1) hairLayer->setTexture("Spa_fianl-hair.png");
    scheduleOnce([this, step](float) { ToolsEntry(step); }, 1.0f, "ToolsEntry");
}

// --- Dropping on a spot ------------------------------------------------------

void SpaView::dropOnSpot(const DropStep& row) {
    Sprite* spot = this->*row.spot;
    const bool onSpot = heldTool->getBoundingBox().containsPoint((this->*row.testPoint)->getPosition()) ||
                        arrowHints[0]->isOnArrow(heldTool);
    if (spot->isVisible() || !onSpot) return;

    HideAllArrowHint();
    AddParticle(this, spot->getPosition(), false, true, 100, true);
    AppriciationSound(this);
    isToolHeld = false;
    dropHeldTool();

    spot->setVisible(true);
    if (row.hides) (this->*row.hides)->setVisible(false);
    if (row.fades) (this->*row.fades)->runAction(FadeTo::create(2.5f, 0));
    if (row.hold > 0) Touch_Method(row.hold);

    int step = row.step;
    switch (row.then) {
    case AfterDrop::NextPlate: ToolsEntry(step); break;
    case AfterDrop::SecondOfPair:
        scheduleOnce([this, step](float) { offerSecondOfPair(step); }, 0.5f, "offerSecondOfPair");
        break;
    case AfterDrop::SlideOffNextPlate:
        slideOffFace(spot, CallFunc::create([this, step] { ToolsEntry(step); }));
        if (row.partner) slideOffFace(this->*row.partner, nullptr);
        break;
    case AfterDrop::SlideOffLevelDone:
        slideOffFace(spot, CallFunc::create([this] { finishLevel(); }));
        if (row.partner) slideOffFace(this->*row.partner, nullptr);
        break;
    }
}

// The strip, patches and slices do their work for a while, then slide down
// off the face.
void SpaView::slideOffFace(Sprite* spot, FiniteTimeAction* then) {
    spot->runAction(Sequence::create(DelayTime::create(2.5f), MoveBy::create(0.5f, {0, -700}), then));
}

// The first patch or slice is on: the plate, still in place, offers the second.
void SpaView::offerSecondOfPair(int step) {
    toolThumbs[step]->setOpacity(0);
    toolThumbs[step + 1]->setOpacity(255);
    hint->ShowTapHintHand(thumbPoint(step + 1), 0, 0.5f);
}

// --- Squeezing pimples -------------------------------------------------------

// The remover works at its top-left corner; one move can squeeze several
// pimples that overlap there. The remover's picture on the arrow squeezes
// the pimple the arrow points at, and the arrow goes on to the next.
void SpaView::squeezePimplesUnderRemover() {
    Rect tool = heldTool->getBoundingBox();
    Vec2 tip{tool.getMinX(), tool.getMaxY() - 2};
    const Sprite* aimedAt = arrowHints[0]->isOnArrow(heldTool) ? firstPimpleLeft() : nullptr;
    bool squeezed = false;
    for (Sprite* pimple : pimples)
        if ((pimple->getBoundingBox().containsPoint(tip) || pimple == aimedAt) && pimple->getScaleX() == 1 &&
            pimple->getNumberOfRunningActions() == 0) {
            squeezePimple(pimple);
            squeezed = true;
        }
    if (pimplesRemoved == static_cast<int>(pimples.size()))
        finishPimpleStep();
    else if (squeezed)
        ShowHint(pimpleStep);
}

void SpaView::squeezePimple(Sprite* pimple) {
    HideAllArrowHint();
    PlaySound("Pimple push.mp3");
    ParticleSystem* pop = ParticleSystemQuad::create("New_pimple.plist");
    pop->setPosition(pimple->getPosition());
    addChild(pop, 10);
    pimple->runAction(ScaleTo::create(0.0f, 0.0f));
    ++pimplesRemoved;
}

void SpaView::finishPimpleStep() {
    pimplesRemoved = 0;
    AppriciationSound(this);
    AddParticle(this, blueMask->getPosition(), false, true, 100, true);
    isToolHeld = false;
    Touch_Method(3.0f);
    dropHeldTool();
    toolThumbs[pimpleStep]->setVisible(true);
    scheduleOnce([this](float) { ToolsEntry(pimpleStep); }, 1.0f, "ToolsEntry");
}

// --- Between steps and at the end --------------------------------------------

void SpaView::ToolsEntry(int step) {
    // After 8 and 11 the plate stays for the pair's second thumb; after 12 the level is done.
    if (step < 0 || step > 10 || step == 8) return;
    Touch_Method(3.0f);
    ToolExit(toolPlate, toolPlate->getPosition() + Vec2{800, 0}, 0);
    int next = step + 1;
    auto* comeBackWithNext = CallFunc::create([this, step, next] {
        ToolEntry(toolPlate, plateInPlace, 0);
        toolThumbs[step]->setOpacity(0);
        toolThumbs[next]->setOpacity(255);
    });
    auto* pointAtNext = CallFunc::create([this, next] { hint->ShowTapHintHand(thumbPoint(next), 0, 0); });
    toolPlate->runAction(
        Sequence::create(DelayTime::create(1.8f), comeBackWithNext, DelayTime::create(0.7f), pointAtNext));
}

void SpaView::finishLevel() {
    ToolExit(toolPlate, toolPlate->getPosition() + Vec2{800, 0}, 0);
    AddParticle(this, {650, 384}, false, true, 100, false);
    settingPanel->OpenSettingPanel();
}

// --- Hints -------------------------------------------------------------------

void SpaView::ShowHint(int step) {
    const ArrowTarget& row = arrowTargets[step];
    Sprite* target = row.target ? this->*row.target : firstPimpleLeft();
    if (target) arrowHints[0]->ShowArrowHint(target->getPosition() + Vec2{0, row.dy}, 0, 0, 0);
}

void SpaView::HideAllArrowHint() {
    for (HintAnimation* arrow : arrowHints) arrow->HideArrowHint();
}

Vec2 SpaView::thumbPoint(int step) const {
    return convertToNodeSpace(toolPlate->convertToWorldSpace(toolThumbs[step]->getPosition()));
}

Sprite* SpaView::firstPimpleLeft() const {
    for (Sprite* pimple : pimples)
        if (pimple->getScaleX() == 1 && pimple->getNumberOfRunningActions() == 0) return pimple;
    return nullptr;
}
