#include "game/baby/Baby_Eating.h"

#include <algorithm>
#include <string>
#include <tuple>

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Sprite.h"
#include "engine/widgets/ParticleSystem.h"
#include "engine/widgets/SkeletonAnimation.h"
#include "game/baby/BabyEat_LiquidMaking.h"
#include "game/baby/BabyEat_OtsMaking.h"
#include "game/shell/SettingPanel.h"
#include "game/toolkit/Helpers.h"
#include "game/toolkit/HintAnimation.h"
#include "game/toolkit/NodeMarks.h"
#include "game/toolkit/Nudge.h"

using namespace eng;

namespace {

// A tool copy with this tag has been used up and cannot be picked.
constexpr int kUsedUp = 1;
// Wipes done, kept in the smear's tag.
constexpr int kFirstWipeDone = 1;
constexpr int kSecondWipeDone = 2;
const Vec2 kParked{100000, 100000};
// Where the food goes in, and where the arrow bounces above it.
const Vec2 kMouth{631, 380};
const Vec2 kMouthArrow{629, 427};
// The burst and praise after each mouthful.
const Vec2 kPraiseSpot{661, 348};
const Vec2 kIceCreamBowlSpot{650, 334};

// The eight tools. The slots of the two spoons sit beside their bowls and
// are set when the bowls are made.
struct ToolRow {
    const char* panelPicture;  // at the slot
    const char* usePicture;    // what follows the finger
    bool plate;
    Vec2 plateOffset;  // from the centre of the tool's picture
    Vec2 slot;
    Vec2 atMouth;  // where the dragged copy is held while the baby eats
};

const ToolRow kTools[8] = {
    {"BE_PanelItem1.png", "BE_UseItem1.png", true, {70, -5}, {1050, 200}, {631.43f, 380.06f}},
    {"BE_spoon.png", "BE_spoon.png", false, {}, {}, {670, 380.06f}},
    {"BE_TissueBox.png", "BE_UseTissue.png", true, {50, -30}, {1050, 200}, {}},
    {"BE_Icespoon.png", "BE_Icespoon.png", false, {}, {}, {640, 380.06f}},
    {"BE_ThinkingPopupThumb4.png", "BE_ThinkingPopupThumb4.png", true, {70, -20}, {1050, 200}, {631.43f, 330.06f}},
    {"BE_PanelWaterMelon.png", "BE_Use_WaterMelon.png", true, {70, -20}, {1050, 200}, {631.43f, 380.06f}},
    {"BE_PanelSandWitch.png", "BE_UseSandWitch.png", true, {50, -10}, {1050, 200}, {631.43f, 380.06f}},
    {"BE_WaterThumb.png", "BE_WaterUse.png", true, {50, -50}, {1050, 200}, {621.43f, 340.06f}},
};

// What each thinking kind shows, and what comes 3 s later: a tool at its
// slot, or a popup (tool -1).
struct ThinkingRow {
    bool bubbleShown;
    const char* picture;
    int tool;
    Layer* (*makePopup)();
};

const ThinkingRow kThinking[9] = {
    {true, "BE_ThinkingPopupThumb1.png", Baby_Eating::FirstFood, nullptr},
    {true, "BE_ThinkingPopupThumb2.png", -1, [] { return static_cast<Layer*>(createLayer<BabyEat_OtsMaking>()); }},
    {false, "BE_ThinkingPopupThumb3.png", Baby_Eating::TissueBox, nullptr},
    {true, "BE_PanelIceCream.png", Baby_Eating::IceCreamSpoon, nullptr},
    {false, "BE_ThinkingPopupThumb3.png", Baby_Eating::LiquidFood, nullptr},
    {true, "BE_ThinkingPopupThumb4.png", -1, [] { return static_cast<Layer*>(createLayer<BabyEat_LiquidMaking>()); }},
    {true, "BE_PanelWaterMelon.png", Baby_Eating::WaterMelon, nullptr},
    {true, "BE_PanelSandWitch.png", Baby_Eating::SandWitch, nullptr},
    {false, "BE_WaterThumb.png", Baby_Eating::Water, nullptr},
};

// Slides a node out of the way to the right, pulling back first.
void slideAway(Node* node, Vec2 by, float seconds) { node->runAction(EaseBackIn::create(MoveBy::create(seconds, by))); }

}  // namespace

bool Baby_Eating::init() {
    if (!Layer::init()) return false;
    selectedTool = -1;
    std::tie(settingPanel, hint) = addLevelOverlays(this, 20);

    rubSoundTimer = createSprite(this, "ME_chair.png", kParked);
    background = createSprite(this, "BE_BG.png", {650, 384});
    holdTimer = background;
    WaterBubble(this, {650, 0}, 0);
    createSprite(this, "BE_Bgfish.png", {344.96f, 531.36f});
    chair = createSprite(this, "BE_chair.png", {637.41f, 285.6f});
    addBaby();
    createSprite(this, "BE_top-part.png", {637.41f, 285.6f});  // the chair's tray, over the baby
    addThoughtBubble();

    ShowThinkingPopup(FirstFoodWish);
    createPanel();
    scheduleTouchRegister(2.0f);
    // The tool waiting at its own slot.
    Nudge::addTo(this, [this]() -> std::optional<NudgeStep> {
        for (int i = 0; i < 8; ++i)
            if (panelItems[i]->getPosition() == toolSlots[i] && isReady(this, panelItems[i])) return tapOn(this, panelItems[i]);
        return std::nullopt;
    });
    return true;
}

void Baby_Eating::addBaby() {
    babySkeleton = SkeletonAnimation::createWithJsonFile("baby.json", "baby.atlas", 1);
    babySkeleton->setAnimation(1, "Idle", true);
    addChild(babySkeleton);
    babySkeleton->setScale(1.4f);
    babySkeleton->setPosition(638, -10);
}

void Baby_Eating::addThoughtBubble() {
    thoughtBubble.addTo(this, {703, 406}, "BE_ThinkingPopupThumb1.png");
}

void Baby_Eating::createPanel() {
    const Vec2 offScreen = kTools[FirstFood].slot + Vec2{1000, 0};
    for (int i = 0; i < 8; ++i) {
        const ToolRow& row = kTools[i];
        panelItems[i] = createSprite(this, row.panelPicture, offScreen, 1);
        if (row.plate)
            createSprite(panelItems[i], "BE_Plate.png", centreOf(panelItems[i]) + row.plateOffset, -1);
        useItems[i] = createSprite(this, row.usePicture, kParked, 10);
    }

    oatsBowl = createSprite(this, "BE_OtsBowl1.png", {650, 274});
    oatsBowl->setScale(0);
    createSprite(oatsBowl, "BE_Ots_BowlWater3.png", {68.37f, 63.83f}, 1);
    createSprite(oatsBowl, "BE_OtsBowl2.png", centreOf(oatsBowl), 1);  // the bowl's front, over the oats
    iceCreamBowl = createSprite(this, "BE_IceCreamPart1.png", kIceCreamBowlSpot, 2);
    iceCreamBowl->setScale(0);
    createSprite(iceCreamBowl, "BE_IceCreamPart2.png", {51, 64}, 1);
    createSprite(iceCreamBowl, "BE_IceCreamPart3.png", centreOf(iceCreamBowl), 1);

    for (int i = 0; i < 8; ++i) toolSlots[i] = kTools[i].slot;
    toolSlots[OatsSpoon] = oatsBowl->getPosition() + Vec2{20, 30};
    toolSlots[IceCreamSpoon] = iceCreamBowl->getPosition() + Vec2{20, 30};

    oatsOnSpoon = createSprite(useItems[OatsSpoon], "BE_Ots_SpoonItem.png", {14.57f, 17.48f});
    iceCreamOnSpoon = createSprite(useItems[IceCreamSpoon], "BE_IceCreampart.png", {14.57f, 17.48f});
    mouthDust = createSprite(this, "BE_MouthDust.png", {636, 375});
    mouthDust->setOpacity(0);
}

// --- Wishes and popups ----------------------------------------------------

void Baby_Eating::ShowThinkingPopup(int kind) {
    if (kind < FirstFoodWish || kind > WaterWish) return;
    const ThinkingRow& row = kThinking[kind];
    thoughtBubble.showWish(row.picture, row.bubbleShown, {0.5f, 2.0f, 0.5f}, [this, kind] { afterThinking(kind); });
}

void Baby_Eating::afterThinking(int kind) {
    const ThinkingRow& row = kThinking[kind];
    if (row.tool >= 0)
        toolEnters(row.tool);
    else
        openPopup(row.makePopup());
}

void Baby_Eating::toolEnters(int tool) {
    ToolEntry(panelItems[tool], toolSlots[tool], 0);
    hint->ShowTapHintHand(toolSlots[tool], 0, 1.0f);
}

void Baby_Eating::openPopup(Layer* popup) {
    if (!popup) return;
    addChild(popup, 0, kPopupTag);
    popup->setScale(0);
    popup->setPositionY(-50);
    PopupOpen(popup, {0, 0}, 0);
}

// Closes the open popup. A hand-back that comes late (the popup is gone) or
// twice (it is already shrinking away during the 1 s wait) finds nothing to
// close, and is ignored.
bool Baby_Eating::closePopup() {
    Node* popup = getChildByTag(kPopupTag);
    if (!popup || isHeld()) return false;
    PopupClose(popup, {0, 0}, 0);
    return true;
}

void Baby_Eating::ShowOatsBowl() {
    if (!closePopup()) return;
    holdThen(1.0f, [this] {
        oatsBowl->setScale(1);
        toolEnters(OatsSpoon);
    });
}

void Baby_Eating::ShowLiquid(int liquid) {
    if (!closePopup()) return;
    holdThen(1.0f, [this, liquid] {
        const std::string drink = numbered("BE_LM_PanelLiquid", liquid);
        panelItems[LiquidFood]->setTexture(drink);
        useItems[LiquidFood]->setTexture(drink);
        toolEnters(LiquidFood);
    });
}

// --- Touches --------------------------------------------------------------

bool Baby_Eating::onTouchBegan(Touch* touch, Event*) {
    touchLocation = touchInLayer(touch);
    if (isHeld() || getChildByTag(kPopupTag)) return true;
    for (int i = 0; i < 8; ++i) {
        if (canPick(i)) {
            pickTool(i);
            break;
        }
    }
    return true;
}

bool Baby_Eating::canPick(int tool) const {
    const Sprite* item = panelItems[tool];
    return item->getBoundingBox().containsPoint(touchLocation) && item->getScaleX() > 0 && item->getTag() != kUsedUp &&
           !isLeaving(item) &&
           item->getOpacity() == 255;
}

void Baby_Eating::pickTool(int tool) {
    TapSound();
    selectedTool = tool;
    hint->stopAllActions();
    hint->HideHint();
    hint->ShowArrowHint(kMouthArrow, 0, 0, 0);  // bouncing down at the mouth
    // The first food and the tissue box stay: the child takes a piece of them.
    if (tool != FirstFood && tool != TissueBox) panelItems[tool]->setOpacity(0);
    // Picked again before the last release settled: that return and its hint
    // are over.
    useItems[tool]->stopAllActions();
    unschedule("ShowHint");
    useItems[tool]->setPosition(touchLocation + Vec2{0, 100});
}

void Baby_Eating::onTouchMoved(Touch* touch, Event*) {
    touchLocation = touchInLayer(touch);
    if (selectedTool == -1) return;
    useItems[selectedTool]->setPosition(touchLocation + Vec2{0, 100});
    if (selectedTool == TissueBox)
        wipeMouth();
    else if (reachedMouth(selectedTool))
        feed(selectedTool);
}

void Baby_Eating::onTouchEnded(Touch* touch, Event* event) {
    ListenerLayer::onTouchEnded(touch, event);
    toolTouchEnd();
}

void Baby_Eating::toolTouchEnd() {
    if (selectedTool == -1) return;
    const int tool = selectedTool;
    hint->HideHint();
    panelItems[tool]->runAction(Sequence::create(DelayTime::create(0.19f), FadeTo::create(0, 255)));
    useItems[tool]->runAction(Sequence::create(MoveTo::create(0.1f, toolSlots[tool]), Place::create(kParked),
                                               CallFunc::create([this] {
                                                   scheduleOnce([this](float) { ShowHint(); }, 0.4f, "ShowHint");
                                               })));
    selectedTool = -1;
}

void Baby_Eating::ShowHint() {
    for (int i = 0; i < 8; ++i) {
        const Sprite* item = panelItems[i];
        if (item->getScaleX() > 0 && item->getOpacity() == 255 && item->getPositionX() == toolSlots[i].x) {
            hint->ShowTapHintHand(item->getPosition(), 0, 0);
            return;
        }
    }
}

// --- Wiping ---------------------------------------------------------------

// Each move of the tissue over the smear wipes a little of it away.
void Baby_Eating::wipeMouth() {
    const uint8_t dirt = mouthDust->getOpacity();
    const bool onSmear = useItems[TissueBox]->getBoundingBox().intersectsRect(mouthDust->getBoundingBox()) ||
                         hint->isOnArrowAt(useItems[TissueBox], kMouthArrow);
    if (dirt == 0 || !onSmear) return;
    hint->HideHint();
    if (rubSoundTimer->getNumberOfRunningActions() == 0) {
        rubSoundTimer->runAction(DelayTime::create(0.79f));
        PlaySound("towel RUB.mp3");
    }
    mouthDust->setOpacity(static_cast<uint8_t>(std::max(0, dirt - 5)));
    if (mouthDust->getOpacity() < 21) mouthWiped();
}

// After the first wipe comes the ice cream, after the second the drink.
void Baby_Eating::mouthWiped() {
    toolTouchEnd();
    mouthDust->setOpacity(0);
    AddParticle(this, mouthDust->getPosition(), false, true, 1000, true);
    if (mouthDust->getTag() != kFirstWipeDone) {
        mouthDust->setTag(kFirstWipeDone);
        chair->runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([this] {
                                              iceCreamBowl->setScale(1);
                                              ToolEntry(panelItems[IceCreamSpoon], toolSlots[IceCreamSpoon], 0);
                                              hint->ShowTapHintHand(kIceCreamBowlSpot, 0, 1.0f);
                                          })));
    } else {
        mouthDust->setTag(kSecondWipeDone);
        ShowThinkingPopup(DrinkWish);
    }
    slideAway(panelItems[TissueBox], {1500, 0}, 1.0f);
}

// --- Feeding --------------------------------------------------------------

bool Baby_Eating::reachedMouth(int tool) const {
    const bool atMouth = useItems[tool]->getBoundingBox().containsPoint(kMouth) || hint->isOnArrow(useItems[tool]);
    return atMouth && panelItems[tool]->getTag() != kUsedUp;
}

void Baby_Eating::feed(int tool) {
    // Lifting the finger while the baby eats changes nothing.
    HoldTouchOFF(2.0f);
    hint->HideHint();
    ParticleSystem* crumbs = ParticleSystemQuad::create("EatingParticle.plist");
    crumbs->setPosition(kMouth);
    addChild(crumbs, 100);
    PlaySound(tool == LiquidFood || tool == Water ? "drink 2.mp3" : "eating.mp3");
    babyEats();

    Sprite* copy = useItems[tool];
    copy->setPosition(kTools[tool].atMouth);
    switch (tool) {
    case OatsSpoon:
        oatsOnSpoon->setScale(1);
        oatsOnSpoon->runAction(Sequence::create(ScaleTo::create(1.5f, 0), CallFunc::create([this] { spoonful(OatsSpoon); }),
                                                DelayTime::create(1.0f), CallFunc::create([this] { oatsEaten(); }),
                                                ScaleTo::create(0.1f, 1)));
        break;
    case IceCreamSpoon:
        iceCreamOnSpoon->runAction(Sequence::create(ScaleTo::create(1.5f, 0),
                                                    CallFunc::create([this] { spoonful(IceCreamSpoon); }),
                                                    ScaleTo::create(0.1f, 1)));
        break;
    default: {
        // A drink stays whole while the baby drinks; food goes in bite by bite.
        const bool drink = tool == LiquidFood || tool == Water;
        copy->runAction(Sequence::create(ScaleTo::create(1.5f, drink ? 1.0f : 0.0f), Place::create(kParked),
                                         CallFunc::create([this, tool] { foodEaten(tool); }), ScaleTo::create(0.2f, 1)));
        break;
    }
    }
}

void Baby_Eating::babyEats() {
    babySkeleton->setAnimation(1, "Eat", false);
    babySkeleton->addAnimation(1, "Happy", false, 0);
    babySkeleton->addAnimation(1, "Idle", true, 0);
}

// Each spoonful smears the mouth a little more; after the third the bowl
// and spoon go.
void Baby_Eating::spoonful(int tool) {
    AppriciationSound(this);
    AddParticle(this, kPraiseSpot, false, true, 1000, true);
    toolTouchEnd();
    if (mouthDust->getOpacity() == 255) return;
    mouthDust->setOpacity(static_cast<uint8_t>(std::min(255, mouthDust->getOpacity() + 80)));
    const Vec2 bowl = tool == OatsSpoon ? oatsBowl->getPosition() : kIceCreamBowlSpot;
    hint->ShowTapHintHand(bowl, 0, 1.0f);
    if (mouthDust->getOpacity() < 235) return;

    // 0, 80, 160, 240: the third spoonful leaves the mouth fully smeared.
    hint->HideHint();
    mouthDust->setOpacity(255);
    if (tool == OatsSpoon) {
        slideAway(oatsBowl, {1000, 0}, 0.5f);
        ToolExit(panelItems[OatsSpoon], toolSlots[OatsSpoon] + Vec2{1000, 0}, 0);
        return;
    }
    ShowThinkingPopup(TissueWish);
    // The spoon leaves from the mouth, and its copy at the slot stays hidden.
    panelItems[IceCreamSpoon]->stopAllActions();
    useItems[IceCreamSpoon]->stopAllActions();
    slideAway(useItems[IceCreamSpoon], {1000, 0}, 0.5f);
    slideAway(iceCreamBowl, {1000, 0}, 0.5f);
    ToolExit(panelItems[IceCreamSpoon], toolSlots[IceCreamSpoon] + Vec2{1000, 0}, 0);
}

// A second after the last oats spoonful the baby wants its mouth wiped.
void Baby_Eating::oatsEaten() {
    if (mouthDust->getOpacity() == 255) ShowThinkingPopup(TissueWish);
}

void Baby_Eating::foodEaten(int tool) {
    if (tool == FirstFood) {
        hint->ShowTapHintHand(panelItems[FirstFood]->getPosition(), 0, 0);
        Sprite* feedings = useItems[FirstFood];
        feedings->setTag(feedings->getTag() + 1);
        if (feedings->getTag() > 2) {  // counted from -1: the fourth feeding
            hint->HideHint();
            ShowThinkingPopup(OatsWish);
            ToolExit(panelItems[FirstFood], toolSlots[FirstFood] + Vec2{1000, 0}, 0);
            panelItems[FirstFood]->setTag(kUsedUp);
        }
    } else if (tool == LiquidFood) {
        ShowThinkingPopup(WaterMelonWish);
    } else if (tool == WaterMelon) {
        ShowThinkingPopup(SandWitchWish);
    } else if (tool == SandWitch) {
        ShowThinkingPopup(WaterWish);
    }
    if (tool >= LiquidFood) ToolExit(panelItems[tool], toolSlots[tool] + Vec2{1000, 0}, 0);
    if (tool == Water) {
        settingPanel->OpenSettingPanel();
        const Size window = Director::getInstance()->getVisibleSize();
        AddParticle(this, {window.width / 2, window.height / 2}, false, true, 1000, false);
        selectedTool = -1;
        return;
    }
    AppriciationSound(this);
    AddParticle(this, kPraiseSpot, false, true, 1000, true);
    selectedTool = -1;
}
