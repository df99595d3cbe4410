/*
 * Runs a chain of drag-a-tool steps from the touch callbacks, with its state in `heldTool`,
 * `toolHeld` and the thumbs' opacity and tags. A touch takes the one thumb on offer, each move
 * goes to the handler chosen by the tool's tag, and letting go puts the tool back. A handler that
 * completes clears `toolHeld`, starts a hold and queues timed actions. For the first three tools
 * these lead to `ToolsEntry`; the popup then calls `BottleToolActivate`, and the spoon ends in
 * `finishLevel`. The holds are longer than the waits they cover, so change the two together.
 */
#include "game/baby/BabyCare.h"

#include <algorithm>
#include <tuple>

#include "engine/actions/Actions.h"
#include "engine/core/Sprite.h"
#include "engine/services/Log.h"
#include "engine/widgets/ProgressTimer.h"
#include "engine/widgets/SkeletonAnimation.h"
#include "game/baby/BabyCarePopup.h"
#include "game/shell/SettingPanel.h"
#include "game/toolkit/Helpers.h"
#include "game/toolkit/HintAnimation.h"
#include "game/toolkit/NodeMarks.h"
#include "game/toolkit/Nudge.h"

using namespace eng;

namespace {

// A thumb on the tray and what the finger carries away from it.
struct Tool {
    const char* thumb;
    Vec2 onPlate;
    const char* inHand;  // null: the thumb's own picture (the spoon, with its medicine)
};

// By step: scissors, tissue, thermometer, spoon.
constexpr Tool toolTable[4] = {
    {"BC_Tools_Scissor_thumb.png", {104, 39}, "BC_Tools_Scissor_close.png"},
    {"BC_Tools_Tissue_thumb.png", {106, 68}, "BC_Tools_Tissue_use.png"},
    {"BC_Tools_Thermometer_thumb.png", {97, 43}, "BC_Tools_Thermometer_thermo.png"},
    {"BC_Tools_Bottle_spoon.png", {121, 55}, nullptr},
};

// The numbers index `toolTable` and `tools`, and the held tool carries its own as its tag, so enum
// and table must keep the same order.
enum Step { Scissors = 0, Tissue = 1, Thermometer = 2, Spoon = 3 };

// The tray starts and leaves 800 to the right of this: 930 + 800 = 1730, the x it is created at.
constexpr Vec2 plateInPlace{930, 78};
// Where the thermometer and the spoon go: on the baby's face and mouth.
constexpr Vec2 facePoint{636, 439};

// The medicine in the spoon, drawn from the spoon's lower-left corner.
Sprite* addMedicine(Node* spoon) {
    Sprite* liquid = createSprite(spoon, "BC_Tools_Bottle_liquid.png", {0, 0}, 20);
    liquid->setIgnoreAnchorPointForPosition(true);
    liquid->setAnchorPoint({0.15f, 0.3f});
    return liquid;
}

}  // namespace

// --- Building the scene ------------------------------------------------------

bool BabyCare::init() {
    if (!Layer::init()) return false;
    std::tie(settingPanel, hint) = addLevelOverlays(this, 80);
    registerListeners();

    background = createSprite(this, "BC_bg.png", {650, 384});
    holdTimer = background;
    addBedAndBaby();
    addSpotsAndNose();
    addToolTray();
    addArrowHints();
    WaterBubble(this, {650, 15}, 0);
    fitToScreen();
    // The tool on the plate.
    Nudge::addTo(this, [this] { return tapOnFirstReady(this, tools, [](const Node* thing) { return thing->getTag() != kTakenTag; }); });
    return true;
}

void BabyCare::addBedAndBaby() {
    createSprite(this, "BC_bed.png", {651, 385}, 1);
    createSprite(this, "BC_star.png", {1015, 563}, 1);
    createSprite(this, "BC_star-2.png", {263, 296}, 1);
    baby = SkeletonAnimation::createWithJsonFile("baby.json", "baby.atlas", 1);
    baby->setAnimation(1, "Sad", true);
    addChild(baby, 1);
    baby->setScale(1.5f);
    baby->setPosition(645, 14);
}

void BabyCare::addSpotsAndNose() {
    cutTargets[0] = createSprite(this, "BC_Durt1.png", {633, 275}, 2);
    cutTargets[1] = createSprite(this, "BC_Durt5.png", {513, 412}, 2);
    cutTargets[1]->setRotation(320);
    cutTargets[1]->setScale(0.8f);
    noseDrop = createSprite(this, "BC_nose-drop.png", {629, 444}, 2);
    noseDrop->setScale(0);
}

// All four thumbs exist from the start and opacity tells which is on offer: 255 for the current
// step's, 0 for the others. Raising two at once would offer two tools.
void BabyCare::addToolTray() {
    plate = createSprite(this, "Spa_PLate.png", {1730, 78}, 15);
    plate->setIgnoreAnchorPointForPosition(true);
    ToolEntry(plate, plateInPlace, 0.5f);
    Touch_Method(1.2f);

    for (int i = 0; i < 4; ++i) {
        tools[i] = createSprite(plate, toolTable[i].thumb, toolTable[i].onPlate, 15);
        tools[i]->setOpacity(0);
    }
    tools[Scissors]->setOpacity(255);
    // The hand is placed after a wait because `thumbPoint` reads where the tray is at that moment;
    // asked at once, it would give a point far to the right.
    runAction(Sequence::create(DelayTime::create(1.1f), CallFunc::create([this] {
                                   hint->ShowTapHintHand(thumbPoint(Scissors), 0, 0);
                               })));
}

void BabyCare::addArrowHints() {
    for (HintAnimation*& arrow : arrowHints) {
        arrow = createLayer<HintAnimation>();
        addChild(arrow, 20);
    }
}

// The bed is shown a little smaller and lower, with the background kept
// where it was; the panel undoes the layer's scale itself.
void BabyCare::fitToScreen() {
    setScale(0.9f);
    background->setScale(1.15f);
    setPositionY(-60);
    background->setPositionY(background->getPositionY() + 60);
}

// --- Touches -----------------------------------------------------------------

bool BabyCare::onTouchBegan(Touch* touch, Event*) {
    touchLocation = touchInLayer(touch);
    if (isHeld()) return false;
    // A tool still in the hand (after a cancelled touch) goes on following
    // the finger.
    if (toolHeld) return true;
    // Thumbs are children of the plate, so the touch is tested in the plate's coordinates.
    Vec2 onPlate = plate->convertTouchToNodeSpace(touch);
    for (int i = 0; i < 4; ++i)
        if (canTakeThumb(i, onPlate)) {
            pickUpTool(i);
            break;
        }
    return true;
}

// The tool moves first, so the handlers test its new place. A handler that finishes its step
// clears `toolHeld`, and later moves of the same finger stop at the guard instead of pulling the
// tool out of its timed path.
void BabyCare::onTouchMoved(Touch* touch, Event*) {
    touchLocation = touchInLayer(touch);
    if (isHeld() || !toolHeld || !heldTool) return;
    heldTool->setPosition(touchLocation);
    switch (heldTool->getTag()) {
    case Scissors: snipSpotUnderScissors(); break;
    case Tissue: wipeNose(); break;
    case Thermometer: putThermometerOnFace(); break;
    case Spoon: feedSpoon(); break;
    default: break;
    }
}

// After a finished step `toolHeld` is false, so lifting the finger cannot remove a tool whose
// sequence still has to run.
void BabyCare::onTouchEnded(Touch* touch, Event*) {
    touchLocation = touchInLayer(touch);
    if (isHeld()) return;
    if (toolHeld) putToolBack();
    logTouch(touchLocation);
}

// --- Taking and letting go ---------------------------------------------------

bool BabyCare::canTakeThumb(int index, Vec2 onPlate) const {
    // The tag matters as well as the opacity: a used tissue is visible at 255 again while the tray
    // waits to leave, yet must not be taken.
    Sprite* thumb = tools[index];
    return thumb->getBoundingBox().containsPoint(onPlate) && thumb->isVisible() && thumb->getOpacity() == 255 &&
           thumb->getTag() != kTakenTag;
}

// The thumb is hidden and tagged, not removed, so that `putToolBack` can restore it. The tool in
// the hand is a second sprite on this layer. Call this only with `toolHeld` false, or the sprite
// held before would be left behind.
void BabyCare::pickUpTool(int index) {
    hint->stopAllActions();
    hint->HideHint();
    TapSound();
    ShowHint(index);

    Sprite* thumb = tools[index];
    thumb->setVisible(false);
    thumb->setTag(kTakenTag);
    if (const char* inHand = toolTable[index].inHand) {
        heldTool = createSprite(this, inHand, touchLocation, 100);
    } else {
        heldTool = createSprite(this, thumb->getTexture(), touchLocation, 100);
        addMedicine(heldTool)->setName("Drop");
    }
    heldTool->setTag(index);
    toolHeld = true;
}

// Letting go before the step is done puts the tool back on the tray; what
// was already wiped stays wiped.
void BabyCare::putToolBack() {
    // The index is read before the sprite goes. Tag 0 replaces `kTakenTag`; without that the thumb
    // would show but could not be taken again.
    int index = heldTool->getTag();
    HideAllArrowHint();
    hint->HideHint();
    hint->ShowTapHintHand(thumbPoint(index), 0, 0);
    toolHeld = false;
    tools[index]->setTag(0);
    tools[index]->setVisible(true);
    heldTool->removeFromParent();
    heldTool = nullptr;
}

// --- Step 0: two spots snipped with the scissors ---------------------------

// Spot 0 is tried first when the scissors are over both.
void BabyCare::snipSpotUnderScissors() {
    // On the arrow, the loop settles on the first uncut spot, the same one `ShowHint` chose for
    // the arrow. With both uncut, scissors that touch the arrow therefore cut spot 0 even when
    // they are over spot 1.
    int spot = -1;
    // The scissors' picture on the arrow snips the spot it points at.
    const bool onArrow = arrowHints[0]->isOnArrow(heldTool);
    for (int k = 0; k < 2 && spot < 0; ++k)
        if (cutTargets[k]->getOpacity() == kOpenToTouch &&
            (cutTargets[k]->getBoundingBox().containsPoint(heldTool->getPosition()) || onArrow))
            spot = k;
    if (spot < 0) return;

    cutTargets[spot]->setOpacity(kShownButClosed);
    Touch_Method(3.0f);
    toolHeld = false;
    HideAllArrowHint();
    // The slower cut, spot 1's, takes 0.3 + 1.6 = 1.9 s and the fall 0.9 s, 2.8 s in all, so the
    // spot has fallen before the tray is sent off at 3 s.
    if (cutTargets[0]->getOpacity() == kShownButClosed && cutTargets[1]->getOpacity() == kShownButClosed) {
        Touch_Method(5.0f);
        cutTargets[0]->runAction(Sequence::create(DelayTime::create(3.0f), CallFunc::create([this] {
                                                      ToolsEntry(Scissors);
                                                      noseDrop->setScale(1);
                                                  })));
    }
    snipAlongTheCut(spot);
}

// Three snips while the scissors travel along the cut; spot 0 changes its
// picture as it is cut open.
void BabyCare::snipAlongTheCut(int spot) {
    // Kept in a local because the callbacks run later, when `heldTool` may have changed.
    Sprite* scissors = heldTool;
    // One snip lasts 0.3 + 0.3 = 0.6 s, so three take 1.8 s, the same as spot 0's path of 0.3 +
    // 0.6 + 0.6 + 0.3. Change them together to keep sound and movement in step.
    auto* snip = Sequence::create(DelayTime::create(0.3f), CallFunc::create([scissors] {
                                      scissors->setTexture("BC_Tools_Scissor_open.png");
                                      PlaySound("scissor cut.mp3");
                                  }),
                                  DelayTime::create(0.3f), CallFunc::create([scissors] {
                                      scissors->setTexture("BC_Tools_Scissor_close.png");
                                  }));
    scissors->runAction(Repeat::create(snip, 3));

    auto* fallAway = CallFunc::create([this, spot] { spotFallsAway(spot); });
    // Must stay last in both sequences, since it removes the sprite they run on.
    auto* letGo = CallFunc::create([this, scissors] {
        if (heldTool == scissors) heldTool = nullptr;
        scissors->removeFromParent();
    });
    Sprite* target = cutTargets[0];
    // The callback keeps only the pointer to the file name, so pass string literals, which outlive
    // the action.
    auto picture = [target](const char* file) { return CallFunc::create([target, file] { target->setTexture(file); }); };
    if (spot == 0)
        scissors->runAction(Sequence::create(MoveTo::create(0.3f, {681, 253}), picture("BC_Durt2.png"),
                                             MoveTo::create(0.6f, {683, 229}), picture("BC_Durt3.png"),
                                             MoveTo::create(0.6f, {685, 214}), picture("BC_Durt4.png"),
                                             MoveTo::create(0.3f, {687, 195}), fallAway, letGo));
    else
        scissors->runAction(
            Sequence::create(MoveTo::create(0.3f, {586, 350}), DelayTime::create(1.6f), fallAway, letGo));
}

// Frees the scissors' thumb for the second cut and, if the other spot (`1 - spot`) is still open,
// points the hand at it. After the second cut the thumb is freed too, and only the hold keeps it
// from being taken until the tray has changed.
void BabyCare::spotFallsAway(int spot) {
    Sprite* target = cutTargets[spot];
    target->runAction(MoveBy::create(0.9f, {0, -800}));
    if (cutTargets[1 - spot]->getOpacity() == kOpenToTouch) hint->ShowTapHintHand(thumbPoint(Scissors), 0, 0);
    toolHeld = false;
    tools[Scissors]->setTag(0);
    tools[Scissors]->setVisible(true);
    AddParticle(this, target->getPosition(), false, true, 100, true);
    AppriciationSound(this);
}

// --- Step 1: the tissue wipes the runny nose --------------------------------

// Each move over the drop takes 2 off its opacity: 121 moves from 255 to 13.
void BabyCare::wipeNose() {
    // The tissue wipes as soon as its box overlaps the drop's, while the scissors need their
    // position inside the spot. The other test uses the point 50 above the drop, where `ShowHint`
    // puts the arrow.
    const bool onDrop = heldTool->getBoundingBox().intersectsRect(noseDrop->getBoundingBox()) ||
                        arrowHints[0]->isOnArrowAt(heldTool, noseDrop->getPosition() + Vec2{0, 50});
    if (noseDrop->getOpacity() == 0 || !onDrop) return;
    noseDrop->setOpacity(static_cast<uint8_t>(std::max(0, noseDrop->getOpacity() - 2)));
    HideAllArrowHint();
    // The drop is its own sound timer: one wipe sound every 1.2 s at most.
    if (noseDrop->getNumberOfRunningActions() == 0) {
        noseDrop->runAction(DelayTime::create(1.2f));
        PlaySound("towel clean.mp3");
    }
    if (noseDrop->getOpacity() > 14) return;

    AddParticle(this, noseDrop->getPosition(), false, true, 1000, true);
    AppriciationSound(this);
    // Clears the remaining 13 and makes the guard at the top refuse further wiping.
    noseDrop->setOpacity(0);
    toolHeld = false;
    Touch_Method(2.0f);
    heldTool->removeFromParent();
    heldTool = nullptr;
    // Shown again for the tray's exit but still tagged as taken. `ToolsEntry` sets its opacity to
    // 0 about 1 + 1.8 = 2.8 s from here.
    tools[Tissue]->setVisible(true);
    runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([this] { ToolsEntry(Tissue); })));
}

// --- Step 2: the thermometer on the face ------------------------------------

void BabyCare::putThermometerOnFace() {
    if (!heldTool->getBoundingBox().containsPoint(facePoint) && !arrowHints[0]->isOnArrow(heldTool)) return;
    toolHeld = false;
    Touch_Method(6.0f);
    HideAllArrowHint();
    PlaySound("common put.mp3");

    Sprite* thermometer = heldTool;
    // The bar is made once the thermometer has arrived, and as its child, so it goes when the
    // thermometer is removed. Filling from 40 to 100 takes 4 s, within the 4.5 s wait before
    // `done`.
    auto* gelBarFills = CallFunc::create([thermometer] {
        ProgressTimer* bar =
            addBar(thermometer, "BC_Tools_Thermometer_gel.png", centreOf(thermometer), BarGrowth::FromLeft, 40);
        bar->runAction(ProgressFromTo::create(4.0f, 40, 100));
    });
    // Reached after 0.3 + 4.5 = 4.8 s. One more second brings `ToolsEntry` at 5.8 s, just inside
    // the 6 s hold, and that call starts the next hold; a longer wait here would leave a gap
    // between the two.
    auto* done = CallFunc::create([this, thermometer] {
        AddParticle(this, {640, 436}, false, true, 1000, true);
        AppriciationSound(this);
        if (heldTool == thermometer) heldTool = nullptr;
        thermometer->removeFromParent();
        tools[Thermometer]->setVisible(true);
        runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([this] { ToolsEntry(Thermometer); })));
    });
    thermometer->runAction(
        Sequence::create(MoveTo::create(0.3f, {694, 437}), gelBarFills, DelayTime::create(4.5f), done));
}

// --- After the popup: the spoon of medicine ----------------------------------

void BabyCare::BottleToolActivate() {
    // The spoon is offered once, however often this is called.
    if (tools[Spoon]->getOpacity() == 255 || tools[Spoon]->getTag() == kTakenTag) return;
    tools[Spoon]->setOpacity(255);
    tools[Thermometer]->setOpacity(0);
    ToolEntry(plate, plateInPlace, 0.5f);
    Touch_Method(7.0f);
    runAction(Sequence::create(DelayTime::create(6.0f), CallFunc::create([this] {
                                   hint->ShowTapHintHand(thumbPoint(Spoon), 0, 0);
                               })));

    // A bottle comes up beside the spoon and pours the medicine into it.
    Sprite* bottleComing = createSprite(plate, "BC_Tools_Bottle_2.png", {22, -910}, 20);
    Sprite* bottlePouring = createSprite(plate, "BC_Tools_Bottle_3.png", {32, 62}, 20);
    bottlePouring->setVisible(false);
    Sprite* medicine = addMedicine(tools[Spoon]);
    medicine->setScale(0);
    // Counted from the call: this bottle rises from y -910 to 90 between 2 and 3 s and hides at 4
    // s, just as the pouring one appears. The medicine grows until 5.4 s, the pouring bottle fades
    // from 5.5 to 6 s, and then the hand points at the spoon. The 7 s hold covers it all.
    bottleComing->runAction(Sequence::create(DelayTime::create(2.0f), MoveBy::create(1.0f, {0, 1000}),
                                             DelayTime::create(1.0f), Hide::create()));
    bottlePouring->runAction(Sequence::create(DelayTime::create(4.0f), Show::create(), DelayTime::create(1.5f),
                                              FadeTo::create(0.5f, 0)));
    medicine->runAction(Sequence::create(DelayTime::create(4.0f), ScaleTo::create(1.4f, 1)));
}

// No tool follows the spoon, so this leads to `finishLevel` after 0.3 + 1.5 = 1.8 s, and the spoon
// stays in `heldTool` until that call removes it.
void BabyCare::feedSpoon() {
    if (!heldTool->getBoundingBox().containsPoint(facePoint) && !arrowHints[0]->isOnArrow(heldTool)) return;
    toolHeld = false;
    Touch_Method(6.0f);
    HideAllArrowHint();
    PlaySound("common put.mp3");

    Sprite* spoon = heldTool;
    auto* babyDrinks = CallFunc::create([this, spoon] {
        baby->setAnimation(1, "Eat", false);
        // Queued behind the drinking on the same track, so it does not cut it short.
        baby->addAnimation(1, "Idle", true, 0);
        PlaySound("drink.mp3");
        if (Node* drop = spoon->getChildByName("Drop")) drop->runAction(ScaleTo::create(1.0f, 0));
    });
    spoon->runAction(Sequence::create(MoveTo::create(0.3f, {673, 449}), babyDrinks, DelayTime::create(1.5f),
                                      CallFunc::create([this] { finishLevel(); })));
}

// The panel opens 1.8 + 1.2 = 3 s after the spoon reached the mouth, still inside the 6 s hold.
// The spoon's thumb stays hidden and tagged as taken, so a late `BottleToolActivate` does not
// offer it again.
void BabyCare::finishLevel() {
    AddParticle(this, {640, 436}, false, true, 1000, true);
    AppriciationSound(this);
    if (heldTool) heldTool->removeFromParent();
    heldTool = nullptr;
    ToolExit(plate, plate->getPosition() + Vec2{800, 0}, 0);
    runAction(Sequence::create(DelayTime::create(1.2f), CallFunc::create([this] {
                                   AddParticle(this, {384, 650}, false, false, 100, false);
                                   settingPanel->OpenSettingPanel();
                                   baby->setAnimation(1, "Happy", false);
                                   baby->addAnimation(1, "Idle", true, 0);
                               })));
}

// --- Between steps -----------------------------------------------------------

void BabyCare::ToolsEntry(int step) {
    // The spoon has its own way in through `BottleToolActivate`. Past this check and the
    // thermometer's return below, `next` can only be 1 or 2.
    if (step < Scissors || step > Thermometer) return;
    Touch_Method(3.0f);
    ToolExit(plate, plate->getPosition() + Vec2{800, 0}, 0);
    if (step == Thermometer) {
        runAction(Sequence::create(DelayTime::create(1.6f), CallFunc::create([this] { openMouthSprayPopup(); })));
        return;
    }
    int next = step + 1;
    // The thumbs are swapped 1.8 s after the exit began, while the tray is away, so the change is
    // not seen.
    auto* comeBackWithNext = CallFunc::create([this, step, next] {
        ToolEntry(plate, plateInPlace, 0);
        tools[step]->setOpacity(0);
        tools[next]->setOpacity(255);
    });
    auto* pointAtNext = CallFunc::create([this, next] { hint->ShowTapHintHand(thumbPoint(next), 0, 0); });
    plate->runAction(Sequence::create(DelayTime::create(1.8f), comeBackWithNext, DelayTime::create(0.7f), pointAtNext));
}

// `ToolsEntry` returns before its swap for the thermometer, so that thumb is hidden here. All four
// are then at 0, and touches the popup lets through find no tool. Depth 1000 is above the held
// tools at 100.
void BabyCare::openMouthSprayPopup() {
    tools[Thermometer]->setOpacity(0);
    BabyCarePopup* popup = createLayer<BabyCarePopup>();
    if (!popup) return;
    addChild(popup, 1000);
    popup->setScale(0);
    PopupOpen(popup, {0, 0}, 0);
}

// --- Hints -------------------------------------------------------------------

void BabyCare::ShowHint(int step) {
    Vec2 at;
    switch (step) {
    case Scissors: {
        auto left = std::find_if(cutTargets.begin(), cutTargets.end(),
                                 [](const Sprite* spot) { return spot->getOpacity() == 255; });
        if (left == cutTargets.end()) return;
        at = (*left)->getPosition() + Vec2{0, 50};
        break;
    }
    case Tissue: at = noseDrop->getPosition() + Vec2{0, 50}; break;
    case Thermometer:
    case Spoon: at = {634, 467}; break;
    default: return;
    }
    arrowHints[0]->ShowArrowHint(at, 0, 0, 0);
}

void BabyCare::HideAllArrowHint() {
    for (HintAnimation* arrow : arrowHints) arrow->HideArrowHint();
}

// Goes from the plate's coordinates through the world's to this layer's, so the tray's current
// place and the layer's 0.9 scale are both counted. The result is a snapshot: ask again once the
// tray has moved.
Vec2 BabyCare::thumbPoint(int index) const {
    return convertToNodeSpace(plate->convertToWorldSpace(tools[index]->getPosition()));
}
