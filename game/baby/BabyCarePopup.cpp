/*
 * Plays two stages on one layer: tapping the germs away, then dragging a spray over the mouth.
 * Opacity holds the progress of both, as the mark of a germ still to tap and as the count of spray
 * given. The last germ's tap brings the tray, a touch on its thumb creates `heldTool`, and each
 * move over the mouth adds to the count. When that is full, a sequence on the held spray sends the
 * tray off, hands control back to `BabyCare` and closes the popup.
 */
#include "game/baby/BabyCarePopup.h"

#include "engine/actions/Actions.h"
#include "engine/core/Sprite.h"
#include "engine/services/Log.h"
#include "engine/widgets/ParticleSystem.h"
#include "game/baby/BabyCare.h"
#include "game/toolkit/Helpers.h"
#include "game/toolkit/HintAnimation.h"
#include "game/toolkit/NodeMarks.h"

using namespace eng;

namespace {

// The arrow bounces over the mouth.
const Vec2 kMouthArrow{656, 334};

constexpr int sprayIndex = 0;
constexpr Vec2 plateInPlace{930, 78};
// Where the germs sit on the open mouth: right, middle, left.
constexpr Vec2 germSpots[3] = {{744, 381}, {651, 345}, {534, 381}};

}  // namespace

// --- Building the popup ------------------------------------------------------

bool BabyCarePopup::init() {
    if (!Layer::init()) return false;
    registerListeners(true);

    dimmer = createSprite(this, "DVP_BlackTransparent.png", {650, 384});
    dimmer->setScale(2);
    holdTimer = dimmer;
    addMouthAndGerms();
    addSprayTray();
    addHints();

    hint->ShowTapHintHand(germs[0]->getPosition(), 0, 1);
    Touch_Method(1.0f);
    Nudge::addTo(this, [this] { return nextStep(); });
    return true;
}

// The progress sprite has the same picture, place and depth as the mouth added after it, so it is
// covered while its opacity counts up. Its box also serves as the mouth's touch area.
void BabyCarePopup::addMouthAndGerms() {
    sprayProgress = createSprite(this, "BC_MouthPopup_BG.png", {650, 422}, 1);
    sprayProgress->setOpacity(0);
    createSprite(this, "BC_MouthPopup_BG.png", {650, 422}, 1);

    // Each germ bobs once every 2 s, the three half a second apart.
    for (int i = 0; i < 3; ++i) {
        germs[i] = createSprite(this, numbered("BC_MouthPopup_", i + 1), {1730, 78}, 15);
        // Each round lasts 2 s whatever the germ: for `i` = 1 it is 0.5 + 0.5 + 0.5 + 0.5. Equal
        // totals keep the germs in their stagger, and the opposite moves bring each back to its
        // spot.
        germs[i]->runAction(RepeatForever::create(
            Sequence::create(DelayTime::create(0.5f * i), MoveBy::create(0.5f, {0, 20}), MoveBy::create(0.5f, {0, -20}),
                             DelayTime::create(0.5f * (2 - i)))));
        germs[i]->setPosition(germSpots[i]);
    }
}

void BabyCarePopup::addSprayTray() {
    plate = createSprite(this, "Spa_PLate.png", {1730, 78}, 15);
    plate->setIgnoreAnchorPointForPosition(true);
    tools.push_back(createSprite(plate, "BC_Tools_MouthSpray_thumb.png", {129, 54}, 15));
    for (Sprite* thumb : tools) thumb->setOpacity(0);
    tools[sprayIndex]->setOpacity(255);
}

void BabyCarePopup::addHints() {
    hint = createLayer<HintAnimation>();
    addChild(hint, 80);
    for (HintAnimation*& arrow : arrowHints) {
        arrow = createLayer<HintAnimation>();
        addChild(arrow, 20);
    }
}

// --- Touches -----------------------------------------------------------------

// Declined while held, so that the scene underneath sees the touch.
std::optional<NudgeStep> BabyCarePopup::nextStep() const {
    // Germs come first, in array order, even though the spray's thumb is already opaque on the
    // tray waiting out of view. Once `finishSpraying` has set the progress to 255 there is no step
    // left.
    for (const Sprite* germ : germs)
        if (germ->getOpacity() == kOpenToTouch) return tapOn(this, germ);
    const Sprite* spray = tools[sprayIndex];
    if (spray->getOpacity() != 255 || sprayProgress->getOpacity() == 255) return std::nullopt;
    // While in the hand the spray is hidden, and still the step.
    std::optional<NudgeStep> step = toolHeld ? NudgeStep{spray, thumbPoint(), {}, {}} : tapOn(this, spray);
    if (step) step->arrow = Vec2{656, 334};
    return step;
}

bool BabyCarePopup::onTouchBegan(Touch* touch, Event*) {
    touchLocation = touchInLayer(touch);
    if (isHeld()) return false;
    tapGermsUnderFinger();
    if (!toolHeld) pickUpSpray(plate->convertTouchToNodeSpace(touch));
    return true;
}

void BabyCarePopup::onTouchMoved(Touch* touch, Event*) {
    touchLocation = touchInLayer(touch);
    if (isHeld() || !toolHeld || !heldTool) return;
    heldTool->setPosition(touchLocation);
    if (heldTool->getTag() == sprayIndex) sprayMouth();
}

void BabyCarePopup::onTouchEnded(Touch* touch, Event*) {
    touchLocation = touchInLayer(touch);
    if (isHeld()) return;
    if (toolHeld) putSprayBack();
    logTouch(touchLocation);
}

// A cancelled touch ends like a lifted finger here, whereas `BabyCare` keeps its tool in the hand.
void BabyCarePopup::letGoOfCancelledTouch() {
    if (!isHeld() && toolHeld) putSprayBack();
}

// --- Germs -------------------------------------------------------------------

// A germ counts once: the tapped one is marked at once and fades away.
void BabyCarePopup::tapGermsUnderFinger() {
    // There is no early exit, so one touch can take several overlapping germs.
    for (Sprite* germ : germs) {
        if (germ->getOpacity() != kOpenToTouch || !germ->getBoundingBox().containsPoint(touchLocation)) continue;
        hint->HideHint();
        // Ends the bobbing; it must come before the fade starts, or it would stop that too.
        germ->stopAllActions();
        germ->setOpacity(kShownButClosed);
        // Checked after this germ is marked, so it comes out true just once, at the last germ, and
        // the tray is sent for once.
        bool allGone = true;
        for (const Sprite* other : germs) allGone = allGone && other->getOpacity() != kOpenToTouch;
        if (allGone) bringSprayTray();
        PlaySound("germ kill 1.mp3");
        germ->runAction(Spawn::create(FadeTo::create(0.6f, 0), ScaleTo::create(0.6f, 0)));
    }
}

void BabyCarePopup::bringSprayTray() {
    Touch_Method(2.0f);
    ToolEntry(plate, plateInPlace, 1);
    runAction(Sequence::create(DelayTime::create(2.0f),
                               CallFunc::create([this] { hint->ShowTapHintHand(thumbPoint(), 0, 0); })));
}

// --- The spray ---------------------------------------------------------------

void BabyCarePopup::pickUpSpray(Vec2 onPlate) {
    // The index found here becomes the held spray's tag, which `putSprayBack` uses to find the
    // thumb again.
    for (size_t i = 0; i < tools.size(); ++i) {
        Sprite* thumb = tools[i];
        if (!thumb->getBoundingBox().containsPoint(onPlate) || !thumb->isVisible() || thumb->getTag() == kTakenTag ||
            thumb->getOpacity() != 255)
            continue;
        hint->stopAllActions();
        hint->HideHint();
        TapSound();
        ShowHint(static_cast<int>(i));
        thumb->setVisible(false);
        thumb->setTag(kTakenTag);
        heldTool = createSprite(this, "BC_Tools_MouthSpray_use2.png", touchLocation, 100);
        // The mist leaves from the nozzle near the spray's top-left corner.
        ParticleSystem* mist = ParticleSystemQuad::create("spray.plist");
        mist->setPosition(35, heldTool->getContentSize().height - 10);
        mist->setScaleX(-1);
        heldTool->addChild(mist, -1);
        heldTool->setTag(static_cast<int>(i));
        toolHeld = true;
        return;
    }
}

// One step of spray per move over the mouth; what was given stays when the
// spray is put back.
void BabyCarePopup::sprayMouth() {
    // Tests the finger, not the spray's picture, against the mouth.
    const bool atMouth = sprayProgress->getBoundingBox().containsPoint(touchLocation) ||
                         arrowHints[0]->isOnArrowAt(heldTool, kMouthArrow);
    if (sprayProgress->getOpacity() == 255 || !atMouth) return;
    // From 0, the 241st move passes 240 and finishes. The guard above stops at 255, so the count
    // cannot wrap round to 0.
    sprayProgress->setOpacity(sprayProgress->getOpacity() + 1);
    HideAllArrowHint();
    // The progress sprite is the sound's timer: one spray sound a second.
    if (sprayProgress->getNumberOfRunningActions() == 0) {
        sprayProgress->runAction(DelayTime::create(1.0f));
        PlaySound("spray short 2.mp3");
    }
    if (sprayProgress->getOpacity() > 240) finishSpraying();
}

void BabyCarePopup::finishSpraying() {
    AddParticle(this, sprayProgress->getPosition(), false, true, 1000, true);
    sprayProgress->setOpacity(255);
    log("Done");
    // Keeps the lifted finger from calling `putSprayBack`, which would remove the spray and with
    // it the sequence below. The thumb shows again but stays tagged as taken.
    toolHeld = false;
    Touch_Method(3.0f);
    tools[sprayIndex]->setVisible(true);
    auto* trayLeaves = CallFunc::create([this] {
        ToolExit(plate, {1730, 78}, 0);
        AppriciationSound(this);
    });
    auto* handBack = CallFunc::create([this] {
        handBackTo<BabyCare>([](BabyCare& scene) { scene.BottleToolActivate(); });
        PopupClose(this, {0, 0}, 0);
    });
    // The spray is moved 1000 aside at once, out of sight, but kept because it runs this sequence.
    // The hand-over comes after 0.8 + 2 = 2.8 s, inside the 3 s hold.
    heldTool->runAction(Sequence::create(MoveBy::create(0, {1000, 0}), DelayTime::create(0.8f), trayLeaves,
                                         DelayTime::create(2.0f), handBack));
}

// Needs a tool in `heldTool`; both callers check `toolHeld` first. Resetting the tag is what lets
// the thumb be taken again.
void BabyCarePopup::putSprayBack() {
    HideAllArrowHint();
    hint->HideHint();
    hint->ShowTapHintHand(thumbPoint(), 0, 0);
    toolHeld = false;
    int index = heldTool->getTag();
    tools[index]->setTag(0);
    tools[index]->setVisible(true);
    heldTool->removeFromParent();
    heldTool = nullptr;
}

// --- Hints -------------------------------------------------------------------

void BabyCarePopup::ShowHint(int step) {
    if (step == 0) arrowHints[0]->ShowArrowHint(kMouthArrow, 0, 0, 0);
}

void BabyCarePopup::HideAllArrowHint() {
    for (HintAnimation* arrow : arrowHints) arrow->HideArrowHint();
}

// Reads the tray's place at the time of the call, which is why `bringSprayTray` waits 2 s before
// asking. It works while the thumb is hidden too.
Vec2 BabyCarePopup::thumbPoint() const {
    return convertToNodeSpace(plate->convertToWorldSpace(tools[sprayIndex]->getPosition()));
}
