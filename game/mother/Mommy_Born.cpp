/*
 * Runs a check-up as a chain of timed steps: a finished step brings in the next tool through a
 * delayed callback, so the order of the level lives in those callbacks and not in a counter. A
 * touch hides the panel picture and moves a second sprite with the finger; on move events the held
 * tool's row in `toolRows` tests its spot and does its work, and a true result clears
 * `currentTool`. Progress is kept on the nodes themselves, in tags, scales, opacities and bar
 * percentages, and running actions serve as timers. The hand and the x-ray buttons are handled
 * beside the table.
 */
#include "game/mother/Mommy_Born.h"

#include <tuple>

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Sprite.h"
#include "engine/services/Random.h"
#include "engine/widgets/ProgressTimer.h"
#include "engine/widgets/SkeletonAnimation.h"
#include "game/shell/SettingPanel.h"
#include "game/toolkit/Helpers.h"
#include "game/toolkit/HintAnimation.h"
#include "game/toolkit/NodeMarks.h"
#include "game/toolkit/Nudge.h"

using namespace eng;

namespace {

// Far outside the 1300 wide screen: a use sprite waits here between drags at full size and
// opacity, so taking a tool needs nothing more than a change of position.
const Vec2 kParked{100000, 100000};
const Vec2 kSlot{1050, 90};
// 100 higher than the common slot. `createPanel` copies it into `toolSlots[4]`, so a dropped towel
// flies back here and not to `kSlot`.
const Vec2 kTowelSlot{1050, 190};
const Vec2 kMouth{646.57f, 364.83f};

// The x-ray buttons, tapped in order; each rises into the machine.
struct XrayPoint {
    Vec2 position;
    // An offset and not a place: button 1 starts at y 61.73 and ends at 61.73 + 170 = 231.73.
    Vec2 rise;
};
constexpr XrayPoint kXrayPoints[3] = {
    {{575.16f, 61.73f}, {0, 170}},
    {{655, 41}, {0, 250}},
    {{731, 79}, {0, 180}},
};

// A relative move, so it works from wherever the sprite was left: from x 1050, a `by` of 1000 ends
// at 2050, past the right edge. The easing draws back a little before it runs off.
ActionInterval* slideAway(Vec2 by) { return EaseBackIn::create(MoveBy::create(0.5f, by)); }

}  // namespace

// --- The tools ---------------------------------------------------------------

struct Mommy_Born::ToolRow {
    const char* useImage;  // what follows the finger
    Vec2 tray;             // the tray behind the panel sprite, from its centre
    Vec2 follow;           // where the use sprite rides, from the finger
    // False for the probe and the towel: `ShowArrowHint` then shows nothing and `arrow` is not
    // read.
    bool showsArrow;
    Vec2 arrow;
    bool (Mommy_Born::*onSpot)() const;
    bool (Mommy_Born::*use)();
};

// By tool, 1..8. The stethoscope and the probe ride 360 right of the finger,
// so their working end is at the fingertip; the others ride 100 above it.
const Mommy_Born::ToolRow Mommy_Born::toolRows[8] = {
    {"MB_UseTool1.png", {50, 0}, {360, 0}, true, {581.45f, 311.75f}, &Mommy_Born::stethoscopeOnBelly,
     &Mommy_Born::listenToHeart},
    {"MB_PanelTool2.png", {50, 0}, {0, 100}, true, {637, 124}, &Mommy_Born::xrayToolOnBelly, &Mommy_Born::openXray},
    {"MB_UseTool3.png", {50, 0}, {0, 100}, true, {643.15f, 157.57f}, &Mommy_Born::gelTubeOnGelSpot,
     &Mommy_Born::squeezeGel},
    {"MB_UseTool4.png", {50, 0}, {360, 0}, false, {}, &Mommy_Born::probeOnGel, &Mommy_Born::scanBaby},
    {"MB_UseTool5.png", {50, -30}, {0, 100}, false, {}, &Mommy_Born::towelOnGel, &Mommy_Born::wipeGel},
    {"MB_UseTool6.png", {50, -30}, {0, 100}, true, {643.15f, 421}, &Mommy_Born::foodAtMouth,
     &Mommy_Born::feedMother},
    {"MB_UseTool7.png", {50, 0}, {0, 100}, true, {643.15f, 421}, &Mommy_Born::mouthToolAtMouth,
     &Mommy_Born::holdToMouth},
    {"MB_UseTool8.png", {80, 0}, {0, 100}, true, {532.33f, 247.43f}, &Mommy_Born::cuffOnArm,
     &Mommy_Born::measureBloodPressure},
};

// --- Building the scene ------------------------------------------------------

bool Mommy_Born::init() {
    if (!Layer::init()) return false;
    std::tie(settingPanel, hint) = addLevelOverlays(this, 20);

    // The scenery shares one default depth, so the order of creation decides what covers what: the
    // mother, built later inside `createPanel`, lies over the bed.
    background = createSprite(this, "MB_bg.png", {650, 384});
    WaterBubble(this, {650, 0}, 0);
    bed = createSprite(this, "MB_bed.png", {650, 326});
    addClock();
    addBaby();

    currentTool = -1;

    // Must come before the first `ToolEntry` and before the nudge, since both work on the sprites
    // made here.
    createPanel();
    ToolEntry(tools[0], kSlot, 0);
    hint->ShowTapHintHand(kSlot, 0, 1);
    createXrayPopup();
    scheduleTouchRegister(2.0f);
    // The tool that has come, else the x-ray point to tap. The probe and the
    // towel show no arrow of their own: held a while, the nudge's arrow shows
    // the gel.
    Nudge::addTo(this, [this]() -> std::optional<NudgeStep> {
        // These are indices, so 3 is the probe and 4 the towel. While one of them is held the step
        // points from its slot to the gel; in other cases a tool is looked for first and an x-ray
        // button second.
        if (currentTool == 3 || currentTool == 4)
            return NudgeStep{tools[currentTool], kSlot, gelFor(currentTool), {}, true};
        if (std::optional<NudgeStep> tool = tapOnFirstReady(this, tools)) return tool;
        return tapOnFirstReady(this, xrayPoints);
    });
    return true;
}

// The dark screen of the birth, with a clock whose hand turns about its foot.
void Mommy_Born::addClock() {
    // Opaque black at depth 10, above the baby at 9, so the baby can be made visible behind it.
    // Scale 0 keeps it out of sight until `babyIsBorn`.
    clockOverlay = LayerColor::create(Color4B{0, 0, 0, 255}, 1300, 768);
    addChild(clockOverlay, 10);
    clockOverlay->setScale(0);
    createSprite(clockOverlay, "Common_Clock.png", {650, 384});
    clockPin = createSprite(clockOverlay, "Common_ClockPin.png", {650, 384});
    // The anchor is also the centre of rotation: a tenth of the way up the picture, it stays on
    // the middle of the clock while the hand turns.
    clockPin->setAnchorPoint({0.5f, 0.1f});
}

// The baby cries, unseen, until it is born.
void Mommy_Born::addBaby() {
    baby = SkeletonAnimation::createWithJsonFile("baby.json", "baby.atlas", 1);
    // Track 1 on a loop; `finishLevel` uses the same track, so its animation replaces the crying
    // instead of mixing with it.
    baby->setAnimation(1, "Cry", true);
    addChild(baby, 9);
    baby->setScale(0.9f);
    baby->setPosition(800, 1);
    baby->setOpacity(0);
}

// Builds both sprites of each tool: the panel picture waits 1000 to the right of the slot for its
// `ToolEntry`, and the use sprite waits at `kParked`.
void Mommy_Born::createPanel() {
    for (int n = 0; n < 8; ++n) {
        toolSlots[n] = kSlot;
        tools[n] = createSprite(this, numbered("MB_PanelTool", n + 1), toolSlots[n] + Vec2{1000, 0}, 5);
        // A child at negative depth is drawn behind its parent, and it travels with the panel
        // picture when that enters or leaves.
        createSprite(tools[n], "MB_plate.png", centreOf(tools[n]) + toolRows[n].tray, -5);
        useSprites[n] = createSprite(this, toolRows[n].useImage, kParked, 10);
    }
    // Set after the loop, so the towel's picture starts off screen level with the others; this is
    // the place a failed drag returns it to.
    toolSlots[4] = kTowelSlot;
    // `scanBaby` adds 1 to this tag before it picks a picture, so the count has to start at 0 for
    // the first step to show picture 1.
    useSprites[3]->setTag(0);

    // The bar of tool 7 grows from the left, the cuff's from the bottom.
    gelBar7 = addBar(useSprites[6], "MB_UseTool7_Gel.png", centreOf(useSprites[6]), BarGrowth::FromLeft, 0, 1);
    // Both bars start at 0, which `mouthToolAtMouth` and `cuffOnArm` read as "not used yet".
    gelBar8 = addBar(useSprites[7], "MB_UseTool8_Gel.png", {172, 80}, BarGrowth::FromBottom, 0, 1);

    addMother();
    addMachines();
}

void Mommy_Born::addMother() {
    mother = createSprite(this, "MB_Character1.png", {639, 273});
    eyeBlink = createSprite(mother, "MB_EB.png", {170, 429});
    // Drawn once, so the mother blinks at one steady pace through the whole level: with a random
    // value of 0.5 the eyes stay open 2 + 1.5 = 3.5 s between blinks of 0.2 s.
    float openFor = 2.0f + 3.0f * Random::shared().uniform();
    eyeBlink->runAction(RepeatForever::create(Sequence::create(FadeIn::create(0), DelayTime::create(0.2f),
                                                               FadeOut::create(0), DelayTime::create(openFor))));
}

// The heart monitor waits off screen at the left; the gel, the hand and the
// scanner are ready where they are used.
void Mommy_Born::addMachines() {
    heartMachine = createSprite(this, "MB_HeartMachine.png", {-323, 443});
    heart = createSprite(heartMachine, "MB_Heart1.png", centreOf(heartMachine));
    cream = createSprite(this, "MB_Cream1.png", {643.15f, 140.8f});
    // The scale is also the state of the gel: 0 means not squeezed yet and lets the tube work, 1
    // means fully grown and lets the hand be taken. In between, neither works.
    cream->setScale(0);
    // The tag is the number of the picture on show, so the first rub turns 1 into 2 and loads
    // picture 2.
    cream->setTag(1);
    hand = createSprite(this, "MB_hand_2.png", {2050, 90});
    scanner = createSprite(this, "MB_Scanner1.png", {995.03f, 469.06f});
    // Depth -1 puts the screen behind the scanner's frame, while the baby's picture at depth 1
    // lies in front of it.
    scannerScreen = createSprite(scanner, "MB_Scanner2.png", centreOf(scanner), -1);
    Size size = scanner->getContentSize();
    scannerBaby = createSprite(scanner, "MB_XrayScannerBaby1.png", {size.width / 2, size.height / 2 - 30}, 1);
    scannerBaby->setOpacity(0);
}

// Builds the popup closed, at scale 0, with its film waiting off to the right. The layer stays at
// the origin, so positions inside it also serve for hints placed in the scene.
void Mommy_Born::createXrayPopup() {
    xrayLayer = Layer::create();
    addChild(xrayLayer, 10);
    xrayLayer->setScale(0);
    addDimBackdrop(xrayLayer, 150);
    createSprite(xrayLayer, "MB_Xraybg.png", {650, 384});
    for (int k = 0; k < 3; ++k) {
        xrayPoints[k] = createSprite(xrayLayer, numbered("MB_Xray_Point", k + 1), kXrayPoints[k].position);
        xrayPoints[k]->setOpacity(kShownButClosed);
    }
    // One button is open at a time; `tapXrayPoint` passes this opacity on to the next, which is
    // what enforces the order.
    xrayPoints[0]->setOpacity(kOpenToTouch);
    xrayFront = createSprite(xrayLayer, "MB_XrayFront.png", {2000, 384});
    xrayBack = createSprite(xrayFront, "MB_XrayBack1.png", centreOf(xrayFront), -1);
}

// --- Hints -------------------------------------------------------------------

// Only a tool on screen: one that has left (or not yet come) waits parked
// far off to the right at full opacity.
void Mommy_Born::ShowHint() {
    for (Sprite* tool : tools) {
        if (tool->getScaleX() > 0 && tool->getOpacity() == 255 && tapOn(this, tool)) {
            hint->ShowTapHintHand(tool->getPosition(), 0, 0);
            return;
        }
    }
}

void Mommy_Born::ShowArrowHint(int tool) {
    if (toolRows[tool].showsArrow) hint->ShowArrowHint(toolRows[tool].arrow, 0, 0, 0);
}

// --- Touches -----------------------------------------------------------------

bool Mommy_Born::onTouchBegan(Touch* touch, Event*) {
    touchLocation = touchInLayer(touch);
    for (int i = 0; i < 8; ++i) {
        // The loop stops at the first match, so one touch takes one tool even if two boxes
        // overlap.
        if (canTakeTool(i)) {
            takeTool(i);
            break;
        }
    }
    if (canTakeHand()) takeHand();
    // The buttons' boxes are measured inside the popup and match scene positions at full scale
    // only, so they stay dead while it is growing or shrinking.
    if (xrayLayer->getScaleX() == 1) {
        for (int k = 0; k < 3; ++k) {
            if (xrayPoints[k]->getBoundingBox().containsPoint(touchLocation) && xrayPoints[k]->getOpacity() == kOpenToTouch) {
                // The break after this matters: the tap opens button k + 1, and without it the
                // same touch would go on to test that button as well.
                tapXrayPoint(k);
                break;
            }
        }
    }
    return true;
}

// Opacity 255 tells a waiting tool from one in use: `takeTool` sets it to 0, so a tool being
// dragged or working on its spot cannot be taken again from its empty slot.
bool Mommy_Born::canTakeTool(int tool) const {
    const Sprite* sprite = tools[tool];
    return sprite->getBoundingBox().containsPoint(touchLocation) && sprite->getScaleX() > 0 &&
           sprite->getOpacity() == 255 && !isLeaving(sprite);
}

// Swaps the panel picture for the use sprite, which jumps to the finger at once through
// `followFinger` without waiting for the first move event. `currentTool` has to be set before that
// call, which uses it as an index.
void Mommy_Born::takeTool(int tool) {
    TapSound();
    currentTool = tool;
    hint->stopAllActions();
    hint->HideHint();
    ShowArrowHint(tool);
    tools[tool]->setOpacity(0);
    followFinger();
}

// While the gel is fully grown and not yet rubbed in: the hand that slides
// away after the last rub step cannot be caught and brought back.
bool Mommy_Born::canTakeHand() const {
    return hand->getBoundingBox().containsPoint(touchLocation) && cream->getScaleX() == 1 && cream->getTag() < 4 &&
           !isLeaving(hand);
}

void Mommy_Born::takeHand() {
    TapButtonSound();
    hint->HideHint();
    hint->ShowArrowHint(cream->getPosition(), 0, 0, 0);
    handActive = true;
}

// With the finger at (600, 300) the stethoscope is centred at (960, 300) and the x-ray tool at
// (600, 400). Needs a held tool: `currentTool` must not be -1 here.
void Mommy_Born::followFinger() {
    useSprites[currentTool]->setPosition(touchLocation + toolRows[currentTool].follow);
}

void Mommy_Born::onTouchMoved(Touch* touch, Event*) {
    touchLocation = touchInLayer(touch);
    if (currentTool != -1) {
        followFinger();
        const ToolRow& row = toolRows[currentTool];
        // Both pointers come from the same row, and the work runs only if the test passes. True
        // clears the held tool, so the lift of the finger no longer sends it back; false keeps it
        // in hand for further steps, as with the probe and the towel.
        if ((this->*row.onSpot)() && (this->*row.use)()) currentTool = -1;
    }
    if (handActive) rubGelIn();
}

void Mommy_Born::onTouchEnded(Touch* touch, Event* event) {
    ListenerLayer::onTouchEnded(touch, event);
    toolTouchEnd();
    if (handActive) {
        // After the last rub `rubGelIn` has already cleared the flag, so the hand comes back to
        // its slot only if the gel is not yet spread.
        handActive = false;
        hint->HideHint();
        hint->ShowTapHintHand(kSlot, 0, 0.2f);
        hand->runAction(MoveTo::create(0.1f, kSlot));
    }
}

// Sends the use sprite back and lets the panel picture reappear. Does nothing with no tool in
// hand, so it may be called both from a step and again when the finger lifts.
void Mommy_Born::toolTouchEnd() {
    if (currentTool == -1) return;
    int tool = currentTool;
    hint->HideHint();
    // The flight back takes 0.1 s and the picture returns at 0.19 s. The hint follows at 0.1 + 0.4
    // = 0.5 s, by when the opacity is 255 again and `ShowHint` can find the tool.
    tools[tool]->runAction(Sequence::create(DelayTime::create(0.19f), FadeTo::create(0, 255)));
    useSprites[tool]->runAction(Sequence::create(MoveTo::create(0.1f, toolSlots[tool]), Place::create(kParked),
                                                 CallFunc::create([this] {
                                                     scheduleOnce([this](float) { ShowHint(); }, 0.4f, "ShowHint");
                                                 })));
    currentTool = -1;
}

// --- Where each tool goes ------------------------------------------------------

// The tools that ride above the finger also work with their picture on the
// arrow; the stethoscope and the probe work at the fingertip, where their
// working end is drawn.
bool Mommy_Born::onArrow(int tool) const { return hint->isOnArrow(useSprites[tool]); }

// The small square is centred on (601, 293). Tag 1 marks the stethoscope as used, so it cannot
// start the heartbeat twice.
bool Mommy_Born::stethoscopeOnBelly() const {
    return useSprites[0]->getBoundingBox().intersectsRect(Rect{591, 283, 20, 20}) && useSprites[0]->getTag() != 1;
}

bool Mommy_Born::xrayToolOnBelly() const {
    return (useSprites[1]->getBoundingBox().intersectsRect(Rect{644, 96, 20, 20}) || onArrow(1)) &&
           useSprites[1]->getTag() != 1;
}

// Tests the gel's position and not its box, because at scale 0 the box has no size. Once the gel
// starts growing the test fails, so one tube gives one patch.
bool Mommy_Born::gelTubeOnGelSpot() const {
    return (useSprites[2]->getBoundingBox().containsPoint(cream->getPosition()) || onArrow(2)) &&
           cream->getScaleX() == 0;
}

// The probe's last scan step must be over (1 s) before the next one counts.
// Where the probe's working end (at the fingertip) or the towel goes.
Vec2 Mommy_Born::gelFor(int tool) const { return tool == 3 ? Vec2{660, 125} : cream->getPosition(); }

bool Mommy_Born::probeOnGel() const {
    // The square spans 650 to 670 by 115 to 135, so its centre is the point (660, 125) that
    // `gelFor` gives the nudge for this tool.
    return useSprites[3]->getBoundingBox().intersectsRect(Rect{650, 115, 20, 20}) &&
           useSprites[3]->getNumberOfRunningActions() == 0;
}

// Uses the whole box of the gel, so the towel wipes from any side. Opacity 0, set at the end of
// `wipeGel`, closes the test.
bool Mommy_Born::towelOnGel() const {
    return useSprites[4]->getBoundingBox().intersectsRect(cream->getBoundingBox()) && cream->getOpacity() != 0;
}

bool Mommy_Born::foodAtMouth() const {
    return (useSprites[5]->getBoundingBox().containsPoint(kMouth) || onArrow(5)) && useSprites[5]->getTag() != 1;
}

// The bar doubles as the "used" mark: it leaves 0 as soon as it begins to fill.
bool Mommy_Born::mouthToolAtMouth() const {
    return (useSprites[6]->getBoundingBox().containsPoint(kMouth) || onArrow(6)) && gelBar7->getPercentage() == 0;
}

bool Mommy_Born::cuffOnArm() const {
    return (useSprites[7]->getBoundingBox().containsPoint(Vec2{531, 213}) || onArrow(7)) &&
           gelBar8->getPercentage() == 0;
}

// --- The steps -------------------------------------------------------------------

// The stethoscope rests on the belly while the monitor beats eight times.
bool Mommy_Born::listenToHeart() {
    // Touches are held off while the stethoscope lies still and the monitor plays.
    HoldTouchOFF(4);
    hint->HideHint();
    useSprites[0]->setTag(1);
    useSprites[0]->setPosition(1010.71f, 197.11f);
    // The sound loops, so it runs until the callback below stops it by this id; no other effect
    // may overwrite `effectId` before then.
    effectId = audio().playEffect("steotscope_heart_beat.mp3", true);
    ToolEntry(heartMachine, {323, 443}, 0);
    heart->runAction(Sequence::create(
        DelayTime::create(1), picturesAnimation({"MB_Heart1.png", "MB_Heart2.png"}, 0.2f, 8),
        CallFunc::create([this] {
            audio().stopEffect(effectId);
            toolTouchEnd();
            heartMachine->runAction(slideAway({-1000, 0}));
            useSprites[0]->runAction(slideAway({1000, 0}));
            ToolExit(tools[0], {1950, 90}, 0);
            AppriciationSound(this);
            AddParticle(this, {651.14f, 268.99f}, false, true, 1000, true);
        }),
        DelayTime::create(2), CallFunc::create([this] {
            ToolEntry(tools[1], kSlot, 0);
            hint->ShowTapHintHand(kSlot, 0, 1);
        })));
    return true;
}

// The x-ray tool lies on the belly and its popup opens.
bool Mommy_Born::openXray() {
    HoldTouchOFF(3);
    hint->HideHint();
    // Marks the tool as used, so `xrayToolOnBelly` cannot open the popup a second time.
    useSprites[1]->setTag(1);
    useSprites[1]->setPosition(656, 100.83f);
    PopupOpen(xrayLayer, {0, 0}, 0);
    // The hint waits 1.2 s so that it lands on a button of the opened popup.
    xrayLayer->runAction(Sequence::create(DelayTime::create(1.2f), CallFunc::create([this] {
                                              hint->ShowTapHintHand(xrayPoints[0]->getPosition(), 0, 0);
                                          })));
    return true;
}

// Closes the tapped button before anything else, so a second tap on it is ignored, then opens the
// next one or, after the third, starts the film.
void Mommy_Born::tapXrayPoint(int point) {
    hint->HideHint();
    xrayPoints[point]->setOpacity(kShownButClosed);
    TapButtonSound();
    xrayPoints[point]->runAction(MoveBy::create(0.2f, kXrayPoints[point].rise));
    if (point < 2) {
        HoldTouchOFF(1);
        xrayPoints[point + 1]->setOpacity(kOpenToTouch);
        hint->ShowTapHintHand(xrayPoints[point + 1]->getPosition(), 0, 0);
        return;
    }
    HoldTouchOFF(3);
    showXrayFilm();
}

// The film slides in and shows the baby picture by picture.
void Mommy_Born::showXrayFilm() {
    // The film's picture is a child of the front sprite, so it slides in with it. It waits 1.5 s
    // for that, and the last picture stays for another 1.5 s before the popup closes.
    ToolEntry(xrayFront, {1022, 563}, 0);
    xrayBack->runAction(Sequence::create(DelayTime::create(1.5f),
                                         picturesAnimation(numberedFiles("MB_XrayBack", 1, 7), 0.4f),
                                         DelayTime::create(1.5f), CallFunc::create([this] { closeXray(); })));
}

void Mommy_Born::closeXray() {
    AddParticle(this, {660.28f, 357.64f}, false, true, 1000, true);
    // The chain runs on the popup itself and carries on at scale 0. The exits wait until it has
    // shrunk away, and the gel tube follows 2 s after that.
    xrayLayer->runAction(Sequence::create(DelayTime::create(1), ScaleTo::create(0.2f, 0), CallFunc::create([this] {
                                              ToolExit(xrayFront, {2000, 563}, 0);
                                              ToolExit(tools[1], {2000, 563}, 0);
                                              ToolExit(useSprites[1], {2000, 563}, 0);
                                              PlaySound("pop_up_close.mp3");
                                          }),
                                          DelayTime::create(2), CallFunc::create([this] {
                                              ToolEntry(tools[2], kSlot, 0);
                                              hint->ShowTapHintHand(kSlot, 0, 0.2f);
                                          })));
}

// The tube squeezes a patch of gel onto the belly; then the hand comes.
bool Mommy_Born::squeezeGel() {
    hint->HideHint();
    HoldTouchOFF(1);
    PlaySound("plunger put.mp3");
    Sprite* tube = useSprites[2];
    // Ends whatever still runs on the tube, so that nothing moves it out of the pose set next.
    tube->stopAllActions();
    tube->setPosition(cream->getPosition() + Vec2{70, 60});
    tube->runAction(RotateTo::create(0.2f, -30));
    // The gel is full after 1 s, the tube leaves at 2 s and the hand arrives at 4 s. Until then
    // the chain counts as a running action on the gel, which also keeps `rubGelIn` from taking a
    // step.
    cream->runAction(Sequence::create(ScaleTo::create(1, 1), DelayTime::create(1), CallFunc::create([this] {
                                          tools[2]->runAction(slideAway({1000, 0}));
                                          ToolExit(useSprites[2], {2050, 90}, 0);
                                      }),
                                      DelayTime::create(2), CallFunc::create([this] {
                                          ToolEntry(hand, kSlot, 0);
                                          hint->ShowTapHintHand(kSlot, 0, 1);
                                      })));
    return true;
}

// One rub step a second at most, paced by a 1 s delay on the gel; three
// steps (pictures 2 to 4) spread it.
void Mommy_Born::rubGelIn() {
    hand->setPosition(touchLocation);
    Vec2 at = cream->getPosition();
    // The test square reaches 20 right and up from the gel's centre; the hand's picture on the
    // hint arrow counts too.
    const bool onGel = hand->getBoundingBox().intersectsRect(Rect{at.x, at.y, 20, 20}) || hint->isOnArrow(hand);
    if (!onGel || cream->getNumberOfRunningActions() > 0)
        return;
    hint->HideHint();
    // The plain delay on the mother lasts as long as one rub sound is meant to, so quick moves do
    // not pile up sounds.
    if (mother->getNumberOfRunningActions() == 0) {
        effectId = audio().playEffect("butter apply .mp3");
        mother->runAction(DelayTime::create(1.26f));
    }
    cream->runAction(DelayTime::create(1));
    // The tag goes 1, 2, 3, 4 and names the picture to load; at 4 the gel is spread, and
    // `canTakeHand` refuses from then on.
    int step = cream->getTag() + 1;
    cream->setTag(step);
    cream->setTexture(numbered("MB_Cream", step));
    if (step < 4) return;

    audio().stopEffect(effectId);
    // Cleared before the hand slides off, or the next move event would put it back under the
    // finger and the lift would return it to the slot.
    handActive = false;
    hand->runAction(slideAway({1000, 0}));
    ToolExit(hand, {2500, 650}, 0);
    AddParticle(this, cream->getPosition(), false, true, 1000, true);
    // The wait runs on the bed because running actions on the mother and on the gel are read as
    // timers, and a longer one there would hold up sounds or steps.
    bed->runAction(Sequence::create(DelayTime::create(1), CallFunc::create([this] {
                                        ToolEntry(tools[3], kSlot, 0);
                                        hint->ShowTapHintHand(kSlot, 0, 1);
                                    })));
    AppriciationSound(this);
}

// One scan step a second at most (the probe's own 1 s delay); the scanner
// shows the baby a little clearer each time, and three steps finish.
bool Mommy_Born::scanBaby() {
    if (mother->getNumberOfRunningActions() == 0) {
        PlaySound("butter apply .mp3");
        mother->runAction(DelayTime::create(1.26f));
    }
    hint->HideHint();
    Sprite* probe = useSprites[3];
    // Counts 1, 2, 3 on the probe, so the progress survives a drop: after two steps, a new drag
    // needs just one more.
    int step = probe->getTag() + 1;
    probe->setTag(step);
    probe->runAction(DelayTime::create(1));
    scannerBaby->setOpacity(255);
    scannerBaby->runAction(showPicture(numbered("MB_XrayScannerBaby", step), 0.5f));
    if (step < 3) return false;

    toolTouchEnd();
    HoldTouchOFF(1);
    AddParticle(this, cream->getPosition(), false, true, 1000, true);
    // Must follow `toolTouchEnd`, which has just queued the picture's return at 0.19 s. Stopping
    // that keeps the picture at opacity 0, so it leaves unseen and cannot be taken again.
    tools[3]->stopAllActions();
    ToolExit(tools[3], {2050, 384}, 0);
    // The last picture stays for 4 s and then vanishes; the towel comes 2 s later, 6 s after the
    // final step.
    scannerBaby->runAction(Sequence::create(DelayTime::create(4), FadeOut::create(0), DelayTime::create(2),
                                            CallFunc::create([this] {
                                                ToolEntry(tools[4], kTowelSlot, 0);
                                                hint->ShowTapHintHand(kTowelSlot, 0, 1);
                                            })));
    AppriciationSound(this);
    return true;
}

// Every move event over the gel wipes one unit of it away.
bool Mommy_Born::wipeGel() {
    if (mother->getNumberOfRunningActions() == 0) {
        PlaySound("towel RUB.mp3");
        mother->runAction(DelayTime::create(0.79f));
    }
    hint->HideHint();
    // From 255 down to 20 takes 235 move events. The step ends there, well before the unsigned
    // value could wrap, and a dropped towel keeps what it has already wiped.
    cream->setOpacity(static_cast<uint8_t>(cream->getOpacity() - 1));
    if (cream->getOpacity() > 20) return false;

    cream->setOpacity(0);
    toolTouchEnd();
    AddParticle(this, cream->getPosition(), false, true, 1000, true);
    AppriciationSound(this);
    // As with the probe: the return queued by `toolTouchEnd` is cancelled, so the towel is not
    // offered again while it leaves.
    tools[4]->stopAllActions();
    ToolExit(tools[4], {2050, 190}, 0);
    bed->runAction(Sequence::create(DelayTime::create(2), CallFunc::create([this] {
                                        ToolEntry(tools[5], kSlot, 0);
                                        hint->ShowTapHintHand(kSlot, 0, 1);
                                    })));
    return true;
}

// The food goes into the mouth.
bool Mommy_Born::feedMother() {
    PlaySound("eating.mp3");
    Sprite* food = useSprites[5];
    // Blocks a second meal through `foodAtMouth` while the food shrinks for 1 s; tool 7 comes 2 s
    // after that.
    food->setTag(1);
    hint->HideHint();
    food->setPosition(kMouth);
    food->runAction(Sequence::create(ScaleTo::create(1, 0), CallFunc::create([this] {
                                         AddParticle(this, kMouth, false, true, 1000, true);
                                         tools[5]->runAction(slideAway({1000, 0}));
                                         AppriciationSound(this);
                                         ToolExit(useSprites[5], kMouth + Vec2{1000, 0}, 0);
                                     }),
                                     DelayTime::create(2), CallFunc::create([this] {
                                         ToolEntry(tools[6], kSlot, 0);
                                         hint->ShowTapHintHand(kSlot, 0, 1);
                                     })));
    return true;
}

// Tool 7 stays at her mouth while its bar fills in 3 s.
bool Mommy_Born::holdToMouth() {
    PlaySound("plunger put.mp3");
    hint->HideHint();
    HoldTouchOFF(3);
    useSprites[6]->stopAllActions();
    // 100 to the right of the mouth point and 4 above it, so the tool's left part lies towards the
    // mouth.
    useSprites[6]->setPosition(746.57f, 368.83f);
    // The tool leaves when the bar is full at 3 s, and the cuff arrives at 5 s.
    gelBar7->runAction(Sequence::create(ProgressTo::create(3, 100), CallFunc::create([this] {
                                            AddParticle(this, kMouth, false, true, 1000, true);
                                            AppriciationSound(this);
                                            useSprites[6]->runAction(slideAway({1000, 0}));
                                            ToolExit(tools[6], {2050, 90}, 0);
                                        }),
                                        DelayTime::create(2), CallFunc::create([this] {
                                            ToolEntry(tools[7], kSlot, 0);
                                            hint->ShowTapHintHand(kSlot, 0, 1);
                                        })));
    return true;
}

// The cuff pumps on her arm while its bar fills; a second later the birth.
bool Mommy_Born::measureBloodPressure() {
    effectId = audio().playEffect("blood_pressure_pumping.mp3");
    hint->HideHint();
    HoldTouchOFF(5);
    useSprites[7]->stopAllActions();
    useSprites[7]->setPosition(662, 137);
    // Counted from here: the bar is full at 3.3 s, the birth starts at 4.3 s and the level ends at
    // 11.3 s. The clock scene takes 5.4 s, so it is over at 9.7 s, before the baby turns happy.
    gelBar8->runAction(Sequence::create(DelayTime::create(0.3f), ProgressTo::create(3, 100), CallFunc::create([this] {
                                            audio().stopEffect(effectId);
                                            AddParticle(this, kMouth, false, true, 1000, true);
                                            useSprites[7]->runAction(slideAway({1000, 0}));
                                            ToolExit(tools[7], {2050, 90}, 0);
                                        }),
                                        DelayTime::create(1), CallFunc::create([this] { babyIsBorn(); }),
                                        DelayTime::create(7), CallFunc::create([this] { finishLevel(); })));
    return true;
}

// --- The birth ---------------------------------------------------------------------

// The screen goes dark while the clock's hand goes round once; the baby is
// there when the light comes back.
void Mommy_Born::babyIsBorn() {
    clockOverlay->runAction(Sequence::create(ScaleTo::create(0.2f, 2), CallFunc::create([this] {
                                                 // One full turn in 5 s, equal to the wait in the
                                                 // outer chain, so the hand is back at its start when
                                                 // the overlay shrinks. The pumping sound has been
                                                 // stopped by now, so `effectId` is free for the
                                                 // clock.
                                                 clockPin->runAction(RotateBy::create(5, 360));
                                                 effectId = audio().playEffect("timer.mp3", true);
                                             }),
                                             DelayTime::create(5),
                                             CallFunc::create([this] { audio().stopEffect(effectId); }),
                                             ScaleTo::create(0.2f, 0)));
    // The overlay is fully grown at 0.2 s and the baby fades in from 0.3 to 0.5 s, so its
    // appearance is hidden behind the dark.
    baby->runAction(Sequence::create(DelayTime::create(0.3f), FadeIn::create(0.2f)));
}

void Mommy_Born::finishLevel() {
    AddParticle(this, {650, 384}, false, true, 1000, false);
    baby->setAnimation(1, "Happy", false);
    // Queued on the same track, so it starts when the single "Happy" run ends and then loops.
    baby->addAnimation(1, "Idle", true, 0);
    settingPanel->OpenSettingPanel();
    AppriciationSound(this);
}
