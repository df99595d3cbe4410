/*
 * Runs a cleaning level as a fixed chain in which finishing one step starts the next. The eleventh
 * piece of litter dropped in the bin sends the bin down and brings the scissors; the cut net opens
 * the popup; the popup calls VacumeCome, which brings the vacuum cleaner; its last stain brings
 * the brush, whose last stain ends the level. Touches work on heldTool, a copy of the touched
 * picture, while the original stays hidden and marked taken. The copy's tag is an index, and
 * isLitterHeld or isToolHeld tells which list it belongs to.
 */
#include "game/mother/MommyCleaning.h"

#include <algorithm>
#include <tuple>

#include "engine/actions/Actions.h"
#include "engine/core/Sprite.h"
#include "engine/audio/AudioEngine.h"
#include "engine/services/Log.h"
#include "engine/widgets/ParticleSystem.h"
#include "game/mother/MommyCleaningPopup.h"
#include "game/shell/SettingPanel.h"
#include "game/toolkit/Helpers.h"
#include "game/toolkit/HintAnimation.h"
#include "game/toolkit/NodeMarks.h"
#include "game/toolkit/Nudge.h"

using namespace eng;

namespace {

// Entry i is where picture i + 1 goes, and ShowHint uses the same i for arrowHints, so no list may
// grow past the 20 arrows.
constexpr Vec2 brushStainSpots[3] = {{1224, 208}, {363, 310}, {830, 288}};
constexpr Vec2 vacuumStainSpots[7] = {{112, 107}, {1040, 223}, {249, 220}, {618, 293},
                                      {828, 334}, {478, 333}, {514, 392}};
constexpr Vec2 litterSpots[11] = {{987, 265}, {297, 80},  {823, 366}, {1005, 78}, {425, 405}, {891, 79},
                                  {277, 335}, {261, 243}, {885, 199}, {171, 171}, {579, 114}};
constexpr int litterCount = 11;

// Tools wait here, out of reach, until they slide in to their place.
constexpr Vec2 toolWaiting{1826, 522};
constexpr Vec2 toolInPlace{1026, 522};

constexpr Vec2 binUp{754, 156};
constexpr Vec2 binDown{754, -344};
constexpr Vec2 netCutPoint{664, 413};
constexpr Vec2 parked{100000, 100000};

}  // namespace

// --- Scrubbing tools ----------------------------------------------------------

// A tool that cleans its stains a little at each move event while its working
// point is over them; a stain is clean at opacity 29 or less.
struct MommyCleaning::ScrubRow {
    // Also the index into counters and the target given to ShowHint. That works because
    // VacuumCleaner and VacuumStains are both 1, and Brush and BrushStains both 2.
    int tool;
    std::vector<Sprite*> MommyCleaning::*stains;
    Vec2 (*workingPoint)(const Rect& heldBox);
    int opacityPerEvent;
    const char* spraySound;  // null: the tool's own loop is playing
};

// onTouchMoved picks rows by position, vacuum cleaner 0 and brush 1, which are not the Tool values
// 1 and 2. From opacity 255 the vacuum cleaner needs 38 move events on a stain (255 - 38 x 6 = 27,
// the first value not above 29) and the brush 76 (255 - 76 x 3 = 27).
const MommyCleaning::ScrubRow MommyCleaning::scrubRows[2] = {
    {VacuumCleaner, &MommyCleaning::vacuumStains,
     [](const Rect& box) { return Vec2{box.getMinX() + 45, box.getMinY() + 40}; }, 6, nullptr},
    {Brush, &MommyCleaning::brushStains,
     [](const Rect& box) { return Vec2{box.getMidX() - 25, box.getMidY() + 8}; }, 3, "Classroom_brush rub (2).mp3"},
};

// --- Building the scene -------------------------------------------------------

bool MommyCleaning::init() {
    if (!Layer::init()) return false;
    std::tie(settingPanel, hint) = addLevelOverlays(this, 80);
    registerListeners();

    background = createSprite(this, "MCleaning_bg.png", {650, 384}, 0);
    holdTimer = background;
    addDecorations();
    addStains();
    addLitter();
    addTools();
    waterParticle = ParticleSystemQuad::create("Classroom_MopWaterParticle.plist");
    waterParticle->setPosition(0, 0);
    waterParticle->stopSystem();
    addChild(waterParticle, 50);
    addFishInNet();

    SetupDustbin();
    EnterDustbin(0.2f);
    addArrowHints();
    // Has to follow addLitter and addArrowHints, because it reads both the pieces and the arrow
    // layers, which are null until then.
    ShowHint(Litter);
    // A tool that has come, else a piece of litter.
    Nudge::addTo(this, [this]() -> std::optional<NudgeStep> {
        auto notTaken = [](const Node* thing) { return thing->getTag() != kTakenTag; };
        if (std::optional<NudgeStep> tool = tapOnFirstReady(this, tools, notTaken)) return tool;
        return tapOnFirstReady(this, litter, notTaken);
    });
    return true;
}

void MommyCleaning::addDecorations() {
    createSprite(this, "MCleaning_fish1.png", {295, 623});
    createSprite(this, "MCleaning_fish2.png", {630, 582});
    createSprite(this, "MCleaning_fish3.png", {992, 582});
}

void MommyCleaning::addStains() {
    for (int i = 0; i < 3; ++i)
        brushStains.push_back(createSprite(this, numbered("MCleaning_BrushDurt", i + 1), brushStainSpots[i], 5));
    for (int i = 0; i < 7; ++i)
        vacuumStains.push_back(createSprite(this, numbered("MCleaning_GrabDurt", i + 1), vacuumStainSpots[i], 5));
}

void MommyCleaning::addLitter() {
    for (int i = 0; i < litterCount; ++i)
        litter.push_back(createSprite(this, numbered("MCleaning_DustbinDurt", i + 1), litterSpots[i], i == 4 ? 15 : 5));
}

void MommyCleaning::addTools() {
    // Pushed in the order of the Tool enum, whose values serve as indexes into this list.
    tools.push_back(createSprite(this, "BC_Tools_Scissor_thumb.png", toolWaiting, 15));
    tools.push_back(createSprite(this, "MCleaning_Tool_vacumcleaner.png", toolWaiting, 15));
    tools.push_back(createSprite(this, "MCleaning_Tool_brush.png", toolWaiting, 15));
}

void MommyCleaning::addFishInNet() {
    fish = createSprite(this, "MCleaning_Fish.png", {692, 509}, 5);
    Sprite* eyelid = createSprite(fish, "MCleaning_Eye_b.png", {44, 127}, 5);
    eyelid->runAction(RepeatForever::create(
        Sequence::create(Hide::create(), DelayTime::create(1.6f), Show::create(), DelayTime::create(0.2f))));
    net = createSprite(this, "MCleaning_Net1.png", {650, 594}, 5);
}

void MommyCleaning::addArrowHints() {
    for (HintAnimation*& arrow : arrowHints) {
        arrow = createLayer<HintAnimation>();
        addChild(arrow, 20);
    }
}

// --- The dustbin --------------------------------------------------------------

// The mouth is fixed where the bin stands when it is up, so litter thrown
// while it is still rising falls in all the same.
void MommyCleaning::SetupDustbin() {
    // Under the hint layer (z 80), which points into it.
    dustbin = createSprite(this, "MCleaning_Tool_dustbin_b.png", binUp, 79);
    Size size = dustbin->getContentSize();
    createSprite(dustbin, "MCleaning_Tool_dustbin_f.png", {size.width / 2, size.height / 2}, 1);
    Rect box = dustbin->getBoundingBox();
    binMouth = {box.getMidX(), box.getMaxY() - 20};
    dustbin->setPosition(binDown);
}

float MommyCleaning::EnterDustbin(float delay) {
    dustbin->runAction(Sequence::create(DelayTime::create(delay), CallFunc::create([] { PlaySound("panel_come.mp3"); }),
                                        MoveTo::create(0.5f, binUp)));
    return delay + 0.5f;
}

// Also starts the next step: the last action brings the scissors, so this is more than a way to
// hide the bin. With a delay of 0.2 they are called 0.7 s after it runs.
float MommyCleaning::ExitDustbin(float delay) {
    dustbin->runAction(Sequence::create(DelayTime::create(delay),
                                        CallFunc::create([] { PlaySound("pop_up_close.mp3"); }),
                                        MoveTo::create(0.5f, binDown),
                                        CallFunc::create([this] { bringTool(Scissors); })));
    return delay + 0.5f;
}

void MommyCleaning::ItemDropInDustBin(Node* node) {
    // The hop, turn and scaling run together for 0.5 s, and Place waits for all three. The hop
    // ends 50 below binMouth, so the piece sinks into the bin instead of stopping at its rim.
    node->runAction(Sequence::create(Spawn::create(JumpTo::create(0.5f, binMouth + Vec2{0, -50}, 100, 1),
                                                   RotateBy::create(0.5f, 360), ScaleTo::create(0.5f, 1.0f)),
                                     Place::create(parked)));
}

// --- Tools coming and going ---------------------------------------------------

void MommyCleaning::bringTool(int i) {
    Touch_Method(1.0f);
    Sprite* tool = tools[i];
    ToolEntry(tool, toolInPlace, 0);
    // The tool's position is read when the callback runs, 0.8 s in, and not when the sequence is
    // built, before the tool has slid in.
    tool->runAction(Sequence::create(DelayTime::create(0.8f), CallFunc::create([this, tool] {
        hint->ShowTapHintHand(tool->getPosition() - Vec2{20, 0}, 0, 0);
    })));
}

void MommyCleaning::ToolsEntry(int which) {
    if (which == WoundCarePopup) {
        MommyCleaningPopup* popup = createLayer<MommyCleaningPopup>();
        if (!popup) return;
        addChild(popup, 10000);
        popup->setScale(0);
        PopupOpen(popup, {0, 0}, 0);
    } else if (which == BrushComes) {
        bringTool(Brush);
    }
}

void MommyCleaning::VacumeCome() {
    fish->runAction(MoveBy::create(3.5f, {-1000, 0}));
    bringTool(VacuumCleaner);
}

// --- Touches ------------------------------------------------------------------

bool MommyCleaning::onTouchBegan(Touch* touch, Event*) {
    touchLocation = touchInLayer(touch);
    if (isHeld()) return false;
    bool tookTool = false;
    // Tools are tried before litter, so where both lie under the finger the tool is taken.
    // takeTool sets isToolHeld, which ends the loop.
    for (int i = 0; i < static_cast<int>(tools.size()) && !isToolHeld; ++i) tookTool = takeTool(i) || tookTool;
    if (!tookTool) takeLitter();
    return true;
}

void MommyCleaning::onTouchMoved(Touch* touch, Event*) {
    touchLocation = touchInLayer(touch);
    if (isHeld()) return;
    // Litter has to be dealt with before the switch: a held piece's tag is a litter index from 0
    // to 10, so piece 1 would otherwise pass for the vacuum cleaner.
    if (isLitterHeld) {
        throwLitterIfOverBin();
        return;
    }
    // After the cut or a finished scrub the finger may still be moving while heldTool is already
    // null.
    if (!isToolHeld) return;
    switch (heldTool->getTag()) {
    case Scissors: cutNetIfReached(); break;
    case VacuumCleaner: scrubWith(scrubRows[0]); break;
    case Brush: scrubWith(scrubRows[1]); break;
    default: break;
    }
}

void MommyCleaning::onTouchEnded(Touch* touch, Event*) {
    touchLocation = touchInLayer(touch);
    if (isHeld()) return;
    letGo();
    logTouch(touchLocation);
}

// Nothing is left in the hand with the vacuum still running.
void MommyCleaning::letGoOfCancelledTouch() {
    if (isHeld()) return;
    letGo();
}

// --- Taking and letting go ----------------------------------------------------

bool MommyCleaning::takeTool(int i) {
    // A hidden, taken or half-transparent tool is refused. Otherwise the original is hidden and
    // marked taken, and a copy goes into the hand. putToolBack undoes both marks; a tool that has
    // finished its work keeps them and so can't be taken again.
    Sprite* tool = tools[i];
    if (!tool->getBoundingBox().containsPoint(touchLocation) || !tool->isVisible() || tool->getTag() == kTakenTag ||
        tool->getOpacity() != 255)
        return false;
    hint->stopAllActions();
    hint->HideHint();
    TapSound();
    ShowHint(i);
    tool->setVisible(false);
    tool->setTag(kTakenTag);
    heldTool = createSprite(this, tool->getTexture(), touchLocation, 100);
    heldTool->setTag(i);
    isToolHeld = true;
    if (i == VacuumCleaner) effectId = audio().playEffect("p3_steam face.mp3", true, 1.0f, 0.0f, 1.0f);
    return true;
}

// Only one piece comes into the hand, even where two overlap.
void MommyCleaning::takeLitter() {
    for (int j = 0; j < litterCount && !isLitterHeld; ++j) {
        Sprite* piece = litter[j];
        if (!piece->getBoundingBox().containsPoint(touchLocation) || !piece->isVisible() || piece->getTag() == kTakenTag)
            continue;
        piece->setVisible(false);
        piece->setTag(kTakenTag);
        // Held 50 above the finger, the same offset as in throwLitterIfOverBin, so the picture
        // doesn't jump at the first move.
        heldTool = createSprite(this, piece->getTexture(), touchLocation + Vec2{0, 50}, 100);
        heldTool->setTag(j);
        isLitterHeld = true;
        HideAllArrowHint();
        TapSound();
        hint->ShowArrowHint(binMouth + Vec2{0, 30}, 0, 0, 0);
    }
}

void MommyCleaning::letGo() {
    audio().stopEffect(effectId);
    if (isLitterHeld)
        putLitterBack();
    else if (isToolHeld)
        putToolBack();
}

// What was thrown, cut or cleaned stays; the piece or tool goes back.
void MommyCleaning::putLitterBack() {
    isLitterHeld = false;
    Sprite* piece = litter[heldTool->getTag()];
    piece->setTag(0);
    // Has to come before ShowHint(Litter), which points only at visible pieces and would leave
    // this one without an arrow.
    piece->setVisible(true);
    heldTool->removeFromParent();
    heldTool = nullptr;
    HideAllArrowHint();
    ShowHint(Litter);
}

void MommyCleaning::putToolBack() {
    // Counters and stain opacities are left alone, so a half-cleaned stain goes on from where it
    // was at the next take. The target arrows stay away until takeTool shows them again.
    Sprite* tool = tools[heldTool->getTag()];
    HideAllArrowHint();
    hint->HideHint();
    hint->ShowTapHintHand(tool->getPosition(), 0, 0);
    isToolHeld = false;
    tool->setTag(0);
    tool->setVisible(true);
    heldTool->removeFromParent();
    heldTool = nullptr;
}

// --- Litter -------------------------------------------------------------------

void MommyCleaning::throwLitterIfOverBin() {
    heldTool->setPosition(touchLocation + Vec2{0, 50});
    if (!heldTool->getBoundingBox().intersectsCircle(binMouth, 20) && !hint->isOnArrow(heldTool)) return;

    ++counters[Litter];
    ItemDropInDustBin(heldTool);
    // Clearing heldTool keeps letGo from putting the thrown piece back. Its original in litter
    // stays hidden and taken, so neither takeLitter nor ShowHint finds it again.
    heldTool = nullptr;
    isLitterHeld = false;
    HideAllArrowHint();
    ShowHint(Litter);
    PlaySound("Classroom_dustbin throw.mp3");
    AddParticle(this, binMouth, false, true, 1000, true);
    AppriciationSound(this);
    // The scissors are called 1.0 + 0.2 + 0.5 = 1.7 s from here, within the 2.2 passed to
    // Touch_Method.
    if (counters[Litter] == litterCount) {
        Touch_Method(2.2f);
        runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([this] { ExitDustbin(0.2f); })));
    }
}

// --- The net ------------------------------------------------------------------

void MommyCleaning::cutNetIfReached() {
    heldTool->setPosition(touchLocation);
    const bool atCut = heldTool->getBoundingBox().containsPoint(netCutPoint) || arrowHints[0]->isOnArrow(heldTool);
    if (atCut && net->getOpacity() == kOpenToTouch) cutNet();
}

// The scissors snip their way along the net on their own, finger or not; the
// popup opens 3.6 s after the first snip.
void MommyCleaning::cutNet() {
    net->setOpacity(kShownButClosed);
    Touch_Method(5.0f);
    isToolHeld = false;
    HideAllArrowHint();
    // This timer runs on the net itself, so the net has to stay in the scene even after it has
    // faded to 0.
    net->runAction(Sequence::create(DelayTime::create(3.6f), CallFunc::create([this] { ToolsEntry(WoundCarePopup); })));

    // The actions below outlive the drag, so they keep their own pointer. With heldTool cleared,
    // letting go can't remove the scissors in mid-cut.
    Sprite* scissors = heldTool;
    heldTool = nullptr;
    auto picture = [scissors](const char* file) {
        return CallFunc::create([scissors, file] { scissors->setTexture(file); });
    };
    auto netPicture = [this](const char* file) { return CallFunc::create([this, file] { net->setTexture(file); }); };
    auto* snip = Sequence::create(DelayTime::create(0.3f), picture("BC_Tools_Scissor_open.png"),
                                  CallFunc::create([] { PlaySound("scissor cut.mp3"); }), DelayTime::create(0.3f),
                                  picture("BC_Tools_Scissor_close.png"));
    // The snips take 3 x 0.6 = 1.8 s beside the 2.2 s path below, so the last texture change comes
    // before RemoveSelf.
    scissors->runAction(Repeat::create(snip, 3));

    auto* netFallsAway = CallFunc::create([this] {
        net->runAction(FadeTo::create(0.9f, 0));
        isToolHeld = false;
        AddParticle(this, net->getPosition(), false, true, 100, true);
        AppriciationSound(this);
    });
    // The net's picture changes at 0.7, 1.3 and 1.9 s. The last MoveTo goes to where the scissors
    // already are, which makes it a 0.3 s rest. At 2.2 s the net starts its 0.9 s fade, over at
    // 3.1 s and so before the popup opens at 3.6 s.
    scissors->runAction(Sequence::create(
        MoveTo::create(0.3f, {732, 357}), MoveTo::create(0.4f, {705, 394}), netPicture("MCleaning_Net2.png"),
        MoveTo::create(0.6f, {626, 455}), netPicture("MCleaning_Net3.png"), MoveTo::create(0.6f, {580, 493}),
        netPicture("MCleaning_Net4.png"), MoveTo::create(0.3f, {580, 493}), netFallsAway, RemoveSelf::create()));
}

// --- Vacuum cleaner and brush -------------------------------------------------

// One move event cleans every stain under the working point, so overlapping
// stains are cleaned together.
void MommyCleaning::scrubWith(const ScrubRow& row) {
    heldTool->setPosition(touchLocation + Vec2{-30, 50});
    Vec2 point = row.workingPoint(heldTool->getBoundingBox());
    const std::vector<Sprite*>& stains = this->*row.stains;
    for (size_t k = 0; k < stains.size(); ++k) {
        Sprite* stain = stains[k];
        // The tool's picture on a stain's arrow cleans that stain too.
        const bool under = stain->getBoundingBox().containsPoint(point) ||
                           (k < arrowHints.size() && arrowHints[k]->isOnArrow(heldTool));
        // A clean stain is at 0 and is skipped, so it is not counted twice.
        if (!under || stain->getOpacity() == 0) continue;
        stain->setOpacity(std::max(0, stain->getOpacity() - row.opacityPerEvent));
        // The delay action is only a timer. While it runs, later events, and other stains in this
        // same event, are cleaned without a new burst or sound.
        if (waterParticle->getNumberOfRunningActions() == 0) {
            waterParticle->runAction(DelayTime::create(0.5f));
            waterParticle->resetSystem();
            waterParticle->setPosition(point);
            if (row.spraySound) PlaySound(row.spraySound);
        }
        if (stain->getOpacity() <= 29) cleanStain(row, stain);
    }
    // Checked after the loop, because finishScrubbing clears heldTool, which the loop still hands
    // to isOnArrow.
    if (counters[row.tool] == static_cast<int>((this->*row.stains).size())) finishScrubbing(row);
}

void MommyCleaning::cleanStain(const ScrubRow& row, Sprite* stain) {
    AddParticle(this, stain->getPosition(), false, true, 1000, true);
    AppriciationSound(this);
    // Drops the last 29 or less straight to 0, the mark of a clean stain. This has to precede
    // ShowHint, which points at each stain that is not at 0.
    stain->setOpacity(0);
    HideAllArrowHint();
    ShowHint(row.tool);
    ++counters[row.tool];
}

void MommyCleaning::finishScrubbing(const ScrubRow& row) {
    log("Done");
    // The finger may still be down, and onTouchEnded doesn't reach letGo while the scene is held,
    // so the loop is stopped here.
    if (row.tool == VacuumCleaner) audio().stopEffect(effectId);
    isToolHeld = false;
    Touch_Method(2.0f);
    heldTool->runAction(Sequence::create(MoveBy::create(0.5f, {1000, 0}), RemoveSelf::create()));
    heldTool = nullptr;
    int tool = row.tool;
    runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([this, tool] {
                                   if (tool == VacuumCleaner)
                                       ToolsEntry(BrushComes);
                                   else
                                       finishLevel();
                               })));
}

void MommyCleaning::finishLevel() {
    AddParticle(this, {650, 384}, false, true, 100, false);
    settingPanel->OpenSettingPanel();
}

// --- Hints --------------------------------------------------------------------

void MommyCleaning::ShowHint(int which) {
    // An arrow shares its target's index, which is how scrubWith knows that arrowHints[k] belongs
    // to stain k. ShowHint only adds arrows; to take one off a finished target, call
    // HideAllArrowHint first.
    auto pointAt = [this](int i, Sprite* item) {
        arrowHints[i]->ShowArrowHint(item->getPosition() + Vec2{0, 55}, 0, 0, 0);
    };
    switch (which) {
    case NetPoint: arrowHints[0]->ShowArrowHint({664, 473}, 0, 0, 0); break;
    case VacuumStains:
    case BrushStains: {
        const std::vector<Sprite*>& stains = which == VacuumStains ? vacuumStains : brushStains;
        for (int i = 0; i < static_cast<int>(stains.size()); ++i)
            if (stains[i]->getOpacity() != 0) pointAt(i, stains[i]);
        break;
    }
    case Litter:
        for (int i = 0; i < litterCount; ++i)
            if (litter[i]->isVisible()) pointAt(i, litter[i]);
        break;
    default: break;
    }
}

// The hint layer has an arrow of its own, used for the bin, besides the tap hand. Both go too, so
// a caller that wants one shows it after this call.
void MommyCleaning::HideAllArrowHint() {
    hint->HideHint();
    hint->HideArrowHint();
    for (HintAnimation* arrow : arrowHints) arrow->HideArrowHint();
}
