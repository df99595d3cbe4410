/*
 * Runs a chain of wishes, each started by ShowThinkingPopup. When the bubble's time is up,
 * followUpThinking either slides a tool to its slot or opens a popup, which hands back through
 * showPanelItem or ShowBedSheet. Touches pick the waiting tool into selectedTool and drag its copy
 * from useItems; the step that follows at the face, the smears or the bed asks for the next wish
 * when it ends. Actions running on the background hold touches back, and tags mark what has been
 * used, so a step is not started twice.
 */
#include "game/baby/BabySleeping.h"

#include <algorithm>
#include <tuple>

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Sprite.h"
#include "engine/widgets/ParticleSystem.h"
#include "engine/widgets/SkeletonAnimation.h"
#include "game/baby/BsleepPopup1.h"
#include "game/baby/BsleepPopup2.h"
#include "game/baby/BsleepPopup3.h"
#include "game/shell/SettingPanel.h"
#include "game/toolkit/Helpers.h"
#include "game/toolkit/HintAnimation.h"
#include "game/toolkit/NodeMarks.h"
#include "game/toolkit/Nudge.h"

using namespace eng;

namespace {

// Where the arrow bounces for the bottle and the tissue.
const Vec2 kFaceArrow{621, 427};

// Each tool: the copy waiting at its slot, the copy the child drags, and
// where the plate under the waiting copy sits (from its centre).
struct ToolRow {
    const char* panelPicture;
    const char* dragPicture;
    bool onPlate;
    Vec2 plateFromCentre;
};

// Indexed by Tool, so the rows must stay in the enum's order. The pacifier's second picture is
// only a default, which showPacifir replaces with the chosen one.
const ToolRow kTools[6] = {
    {"BS_PanelItem1.png", "BS_UseItem1.png", true, {70, -45}},      // milk bottle
    {"BS_PanelItem2.png", "BE_UseTissue.png", true, {70, -45}},     // tissue
    {"BS_PanelItem3.png", "BS_P2_UseItem2.png", true, {50, -50}},   // pacifier
    {"BS_PanelItem4.png", "BS_UseBedSheet1.png", true, {50, -50}},  // bed sheet
    {"BS_PanelItem5.png", "BS_PanelItem5.png", true, {70, -45}},    // kiss
    {"BS_PanelItem6.png", "BS_PanelItem6.png", false, {}},          // lamp
};

// What the thought bubble shows for each wish; the tissue and the kiss come
// without a bubble.
struct ThinkingRow {
    const char* picture;
    bool bubbleShown;
};

// Indexed by Thinking, in the enum's order.
const ThinkingRow kThinking[5] = {
    {"BS_PanelItem1.png", true},   // milk
    {"BS_PanelItem2.png", false},  // wipe
    {"BS_PanelItem3.png", true},   // pacifier
    {"BS_PanelItem4.png", true},   // bed sheet
    {"BS_PanelItem5.png", false},  // kiss
};

// Set as a tag on the waiting bottle and kiss once given, and on both smears once wiped.
constexpr int kUsedUp = 1;
// A hidden copy is moved here rather than made invisible. It is so far away that its box cannot
// touch the face or a smear.
const Vec2 kParked{100000, 100000};
// The baby's face, where the bottle and the kiss are taken.
const Vec2 kFacePoint{623, 378};

}  // namespace

bool BabySleeping::init() {
    if (!Layer::init()) return false;
    selectedTool = -1;
    std::tie(settingPanel, hint) = addLevelOverlays(this, 20);

    rubSoundTimer = createSprite(this, "ME_chair.png", kParked);
    background = createSprite(this, "BS_BG.png", {650, 384});
    // From here on an action running on the background keeps tools from being picked, which is why
    // the popup hand-backs run their waits on it.
    holdTimer = background;
    WaterBubble(this, {650, 0}, 0);
    createSprite(this, "BS_fish.png", {1053, 572});
    addCradleAndBaby();
    addThoughtBubble();

    // Asked for before the tools exist, which works because the follow-up that uses them comes
    // only after the bubble's 3.5 s.
    ShowThinkingPopup(WantsMilk);
    createPanel();
    scheduleTouchRegister(2.0f);
    // The tool waiting at its own slot.
    Nudge::addTo(this, [this]() -> std::optional<NudgeStep> {
        // A tool sliding in or out is not exactly at its slot, so it gets no nudge. The first five
        // share one slot, and the steps bring them there one after another.
        for (int i = 0; i < 6; ++i)
            if (panelItems[i]->getPosition() == toolSlots[i] && isReady(this, panelItems[i])) return tapOn(this, panelItems[i]);
        return std::nullopt;
    });
    return true;
}

void BabySleeping::addCradleAndBaby() {
    cribOffsetY = 60;  // the positions below already have it taken off
    // Added before the skeleton, so the baby is drawn in front of it.
    cribBack = createSprite(this, "BS_ShallBack.png", {622.53f, 319.2f});
    babySkeleton = SkeletonAnimation::createWithJsonFile("baby.json", "baby.atlas", 1);
    babySkeleton->setAnimation(1, "Sad", true);
    babySkeleton->setPosition(631, 98);
    addChild(babySkeleton);
}

void BabySleeping::addThoughtBubble() {
    thoughtBubble.addTo(this, {683, 436}, "BS_PanelItem1.png", {0, 20});
}

void BabySleeping::createPanel() {
    addTools();
    addMilkSmearsAndKiss();
}

void BabySleeping::addTools() {
    for (int i = 0; i < 6; ++i) {
        // x 2050 is 1000 to the right of the slot at 1050, so toolEnters has a distance to slide
        // them. The pacifier's waiting copy stays out there, since its choice goes straight to the
        // mouth.
        panelItems[i] = createSprite(this, kTools[i].panelPicture, {2050, 200}, 1);
        // The plate is a child of the tool, placed in the tool's own coordinates and behind it, so
        // it slides in and out with it.
        if (kTools[i].onPlate)
            createSprite(panelItems[i], "BE_Plate.png", centreOf(panelItems[i]) + kTools[i].plateFromCentre, -1);
        // Order 10 keeps a dragged copy in front of the waiting tools, which are at 1.
        useItems[i] = createSprite(this, kTools[i].dragPicture, kParked, 10);
    }
    // The lamp waits above the top of the screen until the kiss.
    panelItems[Lamp]->setPosition(266, 1631);
}

void BabySleeping::addMilkSmearsAndKiss() {
    kissMark = createSprite(this, "BS_kiss.png", {653, 376});
    kissMark->setOpacity(0);
    const Vec2 smearSpots[2] = {{603, 375}, {639, 375}};
    for (int i = 0; i < 2; ++i) {
        // The pictures are numbered from 1, the array from 0.
        milkSmears[i] = createSprite(this, numbered("BS_MouthDust", i + 1), smearSpots[i]);
        milkSmears[i]->setOpacity(0);
    }
    const Vec2 heartSpots[2] = {{584.77f, 379.2f}, {651, 381}};
    for (int i = 0; i < 2; ++i) {
        kissHearts[i] = ParticleSystemQuad::create("kissHearts.plist");
        addChild(kissHearts[i], 0);
        kissHearts[i]->setTotalParticles(20);
        // A new particle system emits at once; stopped here, it gives no hearts until giveKiss
        // resets it.
        kissHearts[i]->stopSystem();
        kissHearts[i]->setPosition(heartSpots[i]);
    }
}

// --- Wishes and popups ----------------------------------------------------

void BabySleeping::ShowThinkingPopup(int kind) {
    // The index is not checked, so kind must be one of the five Thinking values.
    const ThinkingRow& row = kThinking[kind];
    // The four times add up to the wait before the follow-up: 0.3 + 2.0 + 0.2 + 1.0 = 3.5 s.
    thoughtBubble.showWish(row.picture, row.bubbleShown, {0.3f, 2.0f, 0.2f, 1.0f},
                           [this, kind] { followUpThinking(kind); });
}

// Milk, pacifier and pattern are chosen in popups; the pattern's popup is not opened here but by
// spreadBedSheet, after the sheet has been tapped.
void BabySleeping::followUpThinking(int kind) {
    switch (kind) {
    case WantsMilk: openPopup<BsleepPopup1>(5, -50); break;
    case WantsWipe: toolEnters(Tissue); break;
    case WantsPacifier: openPopup<BsleepPopup2>(5, -80); break;
    case WantsBedSheet: toolEnters(BedSheet); break;
    case WantsKiss: toolEnters(Kiss); break;
    default: break;
    }
}

void BabySleeping::toolEnters(int tool) {
    ToolEntry(panelItems[tool], toolSlots[tool], 0);
    hint->ShowTapHintHand(toolSlots[tool], 0, 0.5f);
}

// The body is in this source file, so the template can be used only from here.
template <class Popup>
void BabySleeping::openPopup(int z, float y) {
    Popup* popup = createLayer<Popup>();
    if (!popup) return;
    // The tag lets closeOpenPopup find the popup. As long as a child carries it, onTouchBegan
    // picks no tool, even while the popup is closing.
    addChild(popup, z, kPopupTag);
    popupShowing = true;
    popup->setScale(0);
    popup->setPositionY(y);
    PopupOpen(popup, {0, 0}, 0);
}

bool BabySleeping::closeOpenPopup() {
    Node* popup = getChildByTag(kPopupTag);
    if (!popup || !popupShowing) return false;
    // Cleared before the closing starts, because the popup can still be found by its tag until it
    // is gone.
    popupShowing = false;
    PopupClose(popup, {0, 0}, 0);
    return true;
}

void BabySleeping::showPanelItem(int item) {
    if (!closeOpenPopup()) return;
    // The first second lets the popup close before anything enters. The last one only keeps the
    // background busy, so touches stay held for another second.
    background->runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([this, item] {
                                               if (item != Pacifier) {
                                                   toolEnters(item);
                                                   return;
                                               }
                                               // The chosen pacifier goes straight into the mouth.
                                               useItems[Pacifier]->setPosition(624.82f, 375.6f);
                                               // The burst is 66 above the pacifier's centre (441.6
                                               // against 375.6).
                                               AddParticle(this, {624.82f, 441.6f}, false, true, 1000, true);
                                               ShowThinkingPopup(WantsBedSheet);
                                           }),
                                           DelayTime::create(1.0f)));
}

// Only swaps the picture of the parked copy. It has to come before showPanelItem(Pacifier), which
// puts that copy in the mouth.
void BabySleeping::showPacifir(int n) { useItems[Pacifier]->setTexture(numbered("BS_P2_UseItem", n)); }

void BabySleeping::ShowBedSheet(int n) {
    if (!closeOpenPopup()) return;
    Sprite* sheet = useItems[BedSheet];
    // The sheet already lies over the baby, so the pattern is just a change of picture after 1 s.
    // The wish for the kiss follows 1 s later, with touches held for both waits.
    background->runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([this, sheet, n] {
                                               sheet->setTexture(numbered("BS_P3_UseItem", n));
                                               AddParticle(this, sheet->getPosition(), false, true, 1000, true);
                                           }),
                                           DelayTime::create(1.0f),
                                           CallFunc::create([this] { ShowThinkingPopup(WantsKiss); })));
}

// --- Touches --------------------------------------------------------------

bool BabySleeping::onTouchBegan(Touch* touch, Event*) {
    // Stored first because canTake tests this point.
    touchLocation = touchInLayer(touch);
    // Returning true still claims the touch. Its moves and its end then arrive, but do nothing
    // while selectedTool is -1.
    if (isHeld() || getChildByTag(kPopupTag)) return true;
    for (int i = 0; i < 6; ++i) {
        if (canTake(i)) {
            takeTool(i);
            break;
        }
    }
    return true;
}

// Opacity is part of the test: a tool picked up has 0 and the tapped lamp kShownButClosed, so
// neither can be taken, though both are still in place.
bool BabySleeping::canTake(int tool) const {
    const Sprite* item = panelItems[tool];
    return item->getBoundingBox().containsPoint(touchLocation) && item->getScaleX() > 0 && !isLeaving(item) &&
           item->getTag() != kUsedUp && item->getOpacity() == kOpenToTouch;
}

void BabySleeping::takeTool(int tool) {
    TapSound();
    selectedTool = tool;
    hint->stopAllActions();
    hint->HideHint();
    // Must come after selectedTool is set, since ShowArrowHint reads it for the tissue and the
    // kiss. The sheet and the lamp hide the arrow again at once.
    ShowArrowHint(tool);
    switch (tool) {
    case MilkBottle:
    case Tissue:
    case Pacifier:
        // The waiting copy vanishes while its double is dragged; toolTouchEnd fades it back in if
        // the tool is let go. The double rides 100 above the finger, so the finger does not cover
        // it.
        panelItems[tool]->setOpacity(0);
        useItems[tool]->setPosition(touchLocation + Vec2{0, 100});
        break;
    case Kiss:  // the kiss stays on its plate while a copy is dragged
        useItems[tool]->setPosition(touchLocation + Vec2{0, 100});
        break;
    case BedSheet: spreadBedSheet(); break;
    case Lamp: switchOffLamp(); break;
    default: break;
    }
}

// The sheet unrolls over the baby; 1.5 s after it the pattern popup opens.
void BabySleeping::spreadBedSheet() {
    HoldTouchOFF(2.0f);
    hint->HideHint();
    Sprite* sheet = useItems[BedSheet];
    // The sheet is never dragged: its copy goes straight from the parking spot onto the bed. It is
    // at order 10, so the pattern popup is opened at 11 to lie in front of it.
    sheet->setPosition(625, 201);
    sheet->runAction(Sequence::create(picturesAnimation(numberedFiles("BS_UseBedSheet", 1, 3), 0.4f, 1),
                                      CallFunc::create([this, sheet] {
                                          AddParticle(this, sheet->getPosition(), false, true, 1000, true);
                                          AppriciationSound(this);
                                          ToolExit(panelItems[BedSheet], kParked, 0);
                                      }),
                                      DelayTime::create(1.5f),
                                      CallFunc::create([this] { openPopup<BsleepPopup3>(11, -50); })));
    // Cleared at once, not at the end of the sequence; otherwise the next move would drag the
    // sheet along, and lifting the finger would send it to its slot and park it.
    selectedTool = -1;
}

// The room darkens and the level is complete; the lamp stays shown but
// closed to touch, so it can never be tapped again.
void BabySleeping::switchOffLamp() {
    hint->HideHint();
    panelItems[Lamp]->setOpacity(kShownButClosed);
    // Scaled by 2 it measures 2600 by 1536, and order 100 puts it over the tools and the baby.
    LayerColor* darkness = LayerColor::create({0, 0, 0, 150}, 1300, 768);
    darkness->setScale(2);
    addChild(darkness, 100);
    AppriciationSound(this);
    Size window = Director::getInstance()->getVisibleSize();
    AddParticle(this, {window.width / 2, window.height / 2}, false, true, 1000, false);
    // With a tool still selected, lifting the finger would run toolTouchEnd, which fades the lamp
    // back to full opacity and undoes its closing.
    selectedTool = -1;
    settingPanel->OpenSettingPanel();
}

// The bottle is recognised by n, but the tissue and the kiss by selectedTool, so a caller has to
// set that first. Anything else gets the low spot over the bed.
void BabySleeping::ShowArrowHint(int n) {
    // Down at the face for the bottle and the tissue, at the cheek for the kiss.
    Vec2 at = (n == MilkBottle || selectedTool == Tissue) ? kFaceArrow
              : selectedTool == Kiss                       ? Vec2{622, 421}
                                                           : Vec2{532.33f, 187.43f};
    hint->ShowArrowHint(at, 0, 0, 0);
}

void BabySleeping::onTouchMoved(Touch* touch, Event*) {
    if (selectedTool == -1) return;
    touchLocation = touchInLayer(touch);
    // Moved before the checks below, because they test where the copy is now.
    useItems[selectedTool]->setPosition(touchLocation + Vec2{0, 100});
    switch (selectedTool) {
    case MilkBottle:
        if (reachesFace(MilkBottle)) giveMilk();
        break;
    case Tissue: wipeMilk(); break;
    case Kiss:
        if (reachesFace(Kiss)) giveKiss();
        break;
    default: break;
    }
}

// The copy counts as there when its box covers the face point or when it is on the bouncing arrow.
// The used-up tag stops further moves from starting the same step again.
bool BabySleeping::reachesFace(int tool) const {
    const bool atFace = useItems[tool]->getBoundingBox().containsPoint(kFacePoint) || hint->isOnArrow(useItems[tool]);
    return atFace && panelItems[tool]->getTag() != kUsedUp;
}

void BabySleeping::onTouchEnded(Touch* touch, Event* event) {
    ListenerLayer::onTouchEnded(touch, event);
    toolTouchEnd();
}

void BabySleeping::toolTouchEnd() {
    // After giveMilk or finishWipe nothing is selected any more, so lifting the finger leaves
    // their animations alone.
    if (selectedTool == -1) return;
    int tool = selectedTool;
    hint->HideHint();
    // The dragged copy needs 0.1 s to glide back; the waiting one reappears at 0.19 s, after it
    // has arrived and been parked.
    panelItems[tool]->runAction(Sequence::create(DelayTime::create(0.19f), FadeTo::create(0, 255)));
    useItems[tool]->runAction(Sequence::create(MoveTo::create(0.1f, toolSlots[tool]), Place::create(kParked),
                                               CallFunc::create([this] {
                                                   // The hint hand returns about 0.5 s after the
                                                   // release: 0.1 s of gliding plus this 0.4 s.
                                                   scheduleOnce([this](float) { ShowHint(); }, 0.4f, "ShowHint");
                                               })));
    selectedTool = -1;
}

void BabySleeping::ShowHint() {
    // Only a tool waiting at its own slot: the used tissue, already sliding
    // away, must not take the hint from the kiss.
    for (int i = 0; i < 6; ++i) {
        const Sprite* item = panelItems[i];
        if (item->getScaleX() > 0 && item->getOpacity() == kOpenToTouch && item->getPosition() == toolSlots[i]) {
            hint->ShowTapHintHand(item->getPosition(), 0, 0);
            return;
        }
    }
}

// --- The steps ------------------------------------------------------------

// The baby drinks the bottle empty; milk is left round the mouth.
void BabySleeping::giveMilk() {
    HoldTouchOFF(3.0f);
    hint->HideHint();
    ParticleSystem* drops = ParticleSystemQuad::create("EatingParticle.plist");
    drops->setPosition(661.43f, 288.06f);
    addChild(drops, 100);
    PlaySound("eating.mp3");
    // Tagged before the animation starts, so the bottle cannot be given or picked again.
    panelItems[MilkBottle]->setTag(kUsedUp);
    // Replaces the looping Sad. The two added animations queue behind it: Happy plays once, then
    // Sad loops until something else is set.
    babySkeleton->setAnimation(1, "Eat", false);
    babySkeleton->addAnimation(1, "Happy", false);
    babySkeleton->addAnimation(1, "Sad", true);

    Sprite* bottle = useItems[MilkBottle];
    bottle->setPosition(619.72f, 355.74f);
    bottle->runAction(Sequence::create(
        DelayTime::create(0.5f), picturesAnimation(numberedFiles("BS_UseItem", 2, 3), 0.5f, 1),
        CallFunc::create([this] {
            // The smears have been in place, fully transparent, since the scene was built; showing
            // them gives the tissue something to wipe.
            for (Sprite* smear : milkSmears) smear->setOpacity(255);
            ToolExit(panelItems[MilkBottle], toolSlots[MilkBottle] + Vec2{1000, 0}, 0);
            selectedTool = -1;
            AppriciationSound(this);
            AddParticle(this, {661, 288}, false, true, 1000, true);
        }),
        Place::create(kParked), DelayTime::create(1.0f),
        CallFunc::create([this] { ShowThinkingPopup(WantsWipe); })));
    // Done right away so that a finger still moving does not pull the bottle from the mouth while
    // the baby drinks.
    selectedTool = -1;
}

// Each move over a smear fades both; the rub sound at most every 0.79 s.
void BabySleeping::wipeMilk() {
    const Sprite* tissue = useItems[Tissue];
    // The tissue's picture on the arrow wipes the first smear.
    const bool onArrow = hint->isOnArrowAt(tissue, kFaceArrow);
    for (int i = 0; i < 2; ++i) {
        Sprite* smear = milkSmears[i];
        const bool onSmear = tissue->getBoundingBox().intersectsRect(smear->getBoundingBox()) || (onArrow && i == 0);
        // When the first smear finishes the wipe, finishWipe sets both to 0, so the second pass of
        // this loop stops here and does not finish it again.
        if (!onSmear || smear->getOpacity() == 0) continue;
        if (rubSoundTimer->getNumberOfRunningActions() == 0) {
            rubSoundTimer->runAction(DelayTime::create(0.79f));
            PlaySound("towel RUB.mp3");
        }
        // A move touching both smears comes here twice and takes off 2. From 255 down to 20 is 235
        // steps: 235 moves over one smear, or 118 over both.
        for (Sprite* each : milkSmears) each->setOpacity(static_cast<uint8_t>(std::max(0, each->getOpacity() - 1)));
        if (smear->getOpacity() < 21) finishWipe(i);
    }
}

void BabySleeping::finishWipe(int smear) {
    for (Sprite* each : milkSmears) each->setOpacity(0);
    // Lets go of the tissue as if the finger had been lifted, which also ends the wiping, as
    // selectedTool becomes -1.
    toolTouchEnd();
    AddParticle(this, milkSmears[smear]->getPosition(), false, true, 1000, true);
    // Both smears are tagged together, so whichever one ended the wipe, the praise and the next
    // wish come only once.
    if (milkSmears[smear]->getTag() == kUsedUp) return;
    for (Sprite* each : milkSmears) each->setTag(kUsedUp);
    AppriciationSound(this);
    holdThen(2.0f, [this] { ShowThinkingPopup(WantsPacifier); });
    // The tissue gets no used-up tag; it is out of play because it leaves its slot.
    ToolExit(panelItems[Tissue], toolSlots[Tissue] + Vec2{1000, 0}, 0);
}

// The kiss shrinks into the face and grows back on the cheek, with hearts;
// then the lamp drops from the ceiling.
void BabySleeping::giveKiss() {
    Sprite* kiss = useItems[Kiss];
    // The copy dragged so far showed the panel picture; from here on it is the kiss mark itself.
    kiss->setTexture("BS_kiss.png");
    HoldTouchOFF(3.0f);
    hint->HideHint();
    panelItems[Kiss]->setTag(kUsedUp);
    kiss->setPosition(661.43f, 288.06f);
    for (ParticleSystem* hearts : kissHearts) hearts->resetSystem();
    // Parked while its scale is 0, the kiss is then moved to the cheek by kissOnTheCheek and grows
    // there in 0.2 s.
    kiss->runAction(Sequence::create(ScaleTo::create(0.5f, 0), Place::create(kParked),
                                     CallFunc::create([this] { kissOnTheCheek(); }), ScaleTo::create(0.2f, 1.0f)));
}

void BabySleeping::kissOnTheCheek() {
    Sprite* kiss = useItems[Kiss];
    kiss->setPosition(595, 381);
    kissMark->setOpacity(255);
    selectedTool = -1;
    // Runs beside the 0.2 s growth that giveKiss still has in progress on the same sprite, so the
    // hearts stop 1 s after the kiss lands, not after it has grown.
    kiss->runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([this] {
                                         for (ParticleSystem* hearts : kissHearts) hearts->stopSystem();
                                         AddParticle(this, {595, 381}, false, true, 1000, true);
                                         AppriciationSound(this);
                                         ToolExit(panelItems[Kiss], toolSlots[Kiss] + Vec2{1000, 0}, 0);
                                         // Comes down 1000, from y 1631 to its slot at 631. Ending
                                         // exactly on the slot is what lets the nudge and ShowHint
                                         // see it as waiting.
                                         panelItems[Lamp]->runAction(MoveTo::create(0.5f, toolSlots[Lamp]));
                                         hint->ShowTapHintHand({307.29f, 415.2f}, 0, 1.0f);
                                     })));
}
