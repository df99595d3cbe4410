#include "game/baby/BabyEat_OtsMaking.h"

#include "engine/actions/Actions.h"
#include "engine/core/Sprite.h"
#include "engine/audio/AudioEngine.h"
#include "engine/widgets/ParticleSystem.h"
#include "engine/widgets/ProgressTimer.h"
#include "game/baby/Baby_Eating.h"
#include "game/toolkit/Helpers.h"
#include "game/toolkit/HintAnimation.h"
#include "game/toolkit/Nudge.h"

using namespace eng;

namespace {

enum SelectedTool { None = 0, Spoon = 1, Mixer = 2, Jug = 3 };
// The jug's tag: it may be poured once the oats are mixed.
constexpr int kJugReady = 1;
// Differs from kJugReady, so a jug that has poured fails the test in onTouchBegan and moveJug and
// cannot pour again.
constexpr int kJugPoured = 2;
// The spoon's tag after the third spoonful (it starts at 1).
constexpr int kAllSpoonfuls = 4;

const Vec2 kJugHome{472, 395};
// In the spoon's own coordinates; spoonEmptied uses it to put the oats back after they have
// fallen.
const Vec2 kOatsOnSpoon{14.57f, 17.48f};
// Where the arrow bounces: above the oats box, and above the bowl.
const Vec2 kBoxArrow{779.1f, 453.49f};
const Vec2 kBowlArrow{616, 416};

}  // namespace

bool BabyEat_OtsMaking::init() {
    if (!Layer::init()) return false;
    addDimBackdrop(this, 150);
    hint = createLayer<HintAnimation>();
    addChild(hint, 20);
    background = createSprite(this, "BE_Otsbg.png", {632.86f, 419.94f});
    holdTimer = background;
    addProgressJar();
    addOatsBox();
    addMixBowl();
    addWaterJug();
    addSpoon();
    mixer = createSprite(this, "ME_Machine1.png", {2000, 403});
    ToolEntry(spoon, spoonHome, 0);

    waterParticles = ParticleSystemQuad::create("BowlWaterParticle.plist");
    waterParticles->setPosition(579.17f, 467.86f);
    waterParticles->setScale(-0.5f, 0.5f);  // the stream falls to the right, into the bowl
    addChild(waterParticles);
    waterParticles->stopSystem();

    hint->ShowTapHintHand(spoonHome, 0, 1.0f);
    scheduleTouchRegister(2.0f);
    // The spoon or the mixer waiting at home, else the jug once it may pour.
    Nudge::addTo(this, [this]() -> std::optional<NudgeStep> {
        for (const Sprite* tool : {spoon, mixer})
            if (tool->getPosition() == spoonHome && isReady(this, tool)) return tapOn(this, tool);
        return waterJug->getTag() == kJugReady && isReady(this, waterJug) ? tapOn(this, waterJug) : std::nullopt;
    });
    return true;
}

// The bar fills from the left while the oats are mixed.
void BabyEat_OtsMaking::addProgressJar() {
    progressJar = createSprite(this, "BE_OtsBack.png", {632.86f, 604});
    progressBar = addBar(progressJar, "BE_OtsFront.png", centreOf(progressJar), BarGrowth::FromLeft, 0);
}

void BabyEat_OtsMaking::addOatsBox() {
    oatsBox = createSprite(this, "BE_OatsDbo1.png", {777.96f, 419.94f});
    const Vec2 centre = centreOf(oatsBox);
    createSprite(oatsBox, "BE_OatsDbo2.png", {centre.x, centre.y - 70}, -1);
}

void BabyEat_OtsMaking::addMixBowl() {
    mixBowl = createSprite(this, "BE_OtsBowl1.png", {622, 345});
    // The oats and the bowl's front share z order 1, so it is the order of adding them that puts
    // the front on top.
    bowlContents = createSprite(mixBowl, "BE_Ots_BowlWater1.png", {68.37f, 63.83f}, 1);
    createSprite(mixBowl, "BE_OtsBowl2.png", centreOf(mixBowl), 1);  // the bowl's front, over the oats
}

void BabyEat_OtsMaking::addWaterJug() {
    waterJug = createSprite(this, "BE_Ots_Jug1.png", kJugHome);
    waterJug->setScaleX(-1);  // the spout faces the bowl
}

void BabyEat_OtsMaking::addSpoon() {
    spoon = createSprite(this, "BE_spoon.png", {200, 403});
    spoon->setTag(1);
    oatsOnSpoon = createSprite(spoon, "BE_Ots_SpoonItem.png", kOatsOnSpoon);
    oatsOnSpoon->setOpacity(0);
}

// --- Touches --------------------------------------------------------------

bool BabyEat_OtsMaking::onTouchBegan(Touch* touch, Event*) {
    touchLocation = touchInLayer(touch);
    if (isHeld()) return true;
    if (spoon->getBoundingBox().containsPoint(touchLocation) && canTakeSpoon()) {
        TapButtonSound();
        selectedTool = Spoon;
        hint->HideHint();
        hint->ShowArrowHint(oatsOnSpoon->getOpacity() == 0 ? kBoxArrow : kBowlArrow, 0, 0, 0);
    } else if (mixer->getBoundingBox().containsPoint(touchLocation) && canTakeMixer()) {
        TapButtonSound();
        selectedTool = Mixer;
        hint->HideHint();
        hint->ShowArrowHint(kBowlArrow, 0, 0, 0);
    } else if (waterJug->getBoundingBox().containsPoint(touchLocation) && waterJug->getTag() == kJugReady) {
        selectedTool = Jug;
        hint->HideHint();
        hint->ShowArrowHint(kBowlArrow, 0, 0, 0);
    }
    return true;
}

// The spoon is done after its third spoonful, even while it is still in the
// bowl or on its way out; the mixer once it has mixed.
bool BabyEat_OtsMaking::canTakeSpoon() const { return spoon->getTag() < kAllSpoonfuls && !isLeaving(spoon); }
bool BabyEat_OtsMaking::canTakeMixer() const { return progressBar->getPercentage() == 0 && !isLeaving(mixer); }

void BabyEat_OtsMaking::onTouchMoved(Touch* touch, Event*) {
    touchLocation = touchInLayer(touch);
    switch (selectedTool) {
    case Spoon: moveSpoon(); break;
    case Mixer: moveMixer(); break;
    case Jug: moveJug(); break;
    default: break;
    }
}

void BabyEat_OtsMaking::onTouchEnded(Touch* touch, Event* event) {
    ListenerLayer::onTouchEnded(touch, event);
    switch (selectedTool) {
    case Jug:
        waterJug->runAction(MoveTo::create(0.1f, kJugHome));
        selectedTool = None;
        hint->HideHint();
        hint->ShowTapHintHand(kJugHome, 0, 0.5f);
        break;
    // The mixer enters at the spoon's place, so both go back to spoonHome.
    case Spoon:
    case Mixer:
        (selectedTool == Spoon ? spoon : mixer)->runAction(MoveTo::create(0.2f, spoonHome));
        selectedTool = None;
        hint->HideHint();
        hint->ShowTapHintHand(spoonHome, 0, 0.5f);
        break;
    default: break;
    }
}

// --- The oats -------------------------------------------------------------

void BabyEat_OtsMaking::moveSpoon() {
    spoon->setPosition(touchLocation);
    const Rect spoonBox = spoon->getBoundingBox();
    // The spoon's picture on the arrow reaches what the arrow points at.
    const bool onArrow = hint->isOnArrow(spoon);
    if (oatsOnSpoon->getOpacity() == 0 && (spoonBox.intersectsRect(oatsBox->getBoundingBox()) || onArrow))
        scoopOats();
    else if (oatsOnSpoon->getOpacity() == 255 && (spoonBox.intersectsRect(mixBowl->getBoundingBox()) || onArrow))
        pourOats();
}

void BabyEat_OtsMaking::scoopOats() {
    PlaySound("common put.mp3");
    hint->HideHint();
    hint->ShowArrowHint({618.01f, 407.96f}, 0, 0, 0);
    oatsOnSpoon->setOpacity(255);
}

// The oats slide off the spoon into the bowl.
void BabyEat_OtsMaking::pourOats() {
    hint->HideHint();
    spoon->setPosition(652, 455);
    // The tag starts at 1, so it reads 2, 3 and 4 after the first, second and third pour, and 4 is
    // kAllSpoonfuls.
    spoon->setTag(spoon->getTag() + 1);
    HoldTouchOFF(1.0f);
    // With no tool selected, the rest of this touch neither drags the spoon nor sends it home
    // while the oats fall.
    selectedTool = None;
    // The oats fall and fade for 1 s, then spoonEmptied runs; a further second later the mixer is
    // called in if that was the last spoonful. The fade ends at opacity 0, which makes the spoon
    // ready for the next scoop.
    oatsOnSpoon->runAction(Sequence::create(Spawn::create(MoveBy::create(1.0f, {0, -100}), FadeOut::create(1.0f)),
                                            CallFunc::create([this] { spoonEmptied(); }), DelayTime::create(1.0f),
                                            CallFunc::create([this] {
                                                if (spoon->getTag() == kAllSpoonfuls) ToolEntry(mixer, spoonHome, 0);
                                            })));
}

// After the third spoonful the spoon leaves and the mixer takes its place.
void BabyEat_OtsMaking::spoonEmptied() {
    bowlContents->setTexture("BE_Ots_BowlWater2.png");
    if (spoon->getTag() == kAllSpoonfuls) {
        ToolExit(spoon, spoonHome + Vec2{1000, 0}, 0);
    } else {
        spoon->runAction(MoveTo::create(0.2f, spoonHome));
        // The fall left the oats 100 lower on the spoon. Without this reset the second spoonful
        // would appear 100 off and the third 200 off. After the last one no reset is needed, as
        // the spoon leaves.
        oatsOnSpoon->setPosition(kOatsOnSpoon);
    }
    hint->ShowTapHintHand(spoonHome, 0, 1.0f);
}

// --- Mixing ---------------------------------------------------------------

void BabyEat_OtsMaking::moveMixer() {
    mixer->setPosition(touchLocation);
    const bool inBowl = mixer->getBoundingBox().intersectsRect(mixBowl->getBoundingBox()) || hint->isOnArrow(mixer);
    if (inBowl && progressBar->getPercentage() < 100)
        mixOats();
}

// The mixer whirs in the bowl for 3 s while the bar fills; then the jug may
// be used.
void BabyEat_OtsMaking::mixOats() {
    hint->HideHint();
    HoldTouchOFF(3.0f);
    selectedTool = None;
    loopSoundId = audio().playEffect("mixture mix with spoon.mp3", true);
    // The bar's 3 s match the hold and the three whirls of 1 s each below.
    progressBar->runAction(ProgressTo::create(3.0f, 100));
    mixer->setTexture("ME_Machine2.png");
    mixer->setPosition(622, 400);
    auto* whirl = Sequence::create(MoveTo::create(0.5f, {580, 400}), MoveTo::create(0.5f, {650, 400}));
    mixer->runAction(Sequence::create(Repeat::create(whirl, 3), CallFunc::create([this] {
                                          audio().stopEffect(loopSoundId);
                                          AppriciationSound(this);
                                          AddParticle(this, mixBowl->getPosition(), false, true, 1000, true);
                                          ToolExit(mixer, {100000, 100000}, 0);
                                          // Set only when the whirls are over: until then
                                          // onTouchBegan refuses the jug.
                                          waterJug->setTag(kJugReady);
                                          hint->ShowTapHintHand(kJugHome, 0, 0.5f);
                                      })));
}

// --- The water ------------------------------------------------------------

void BabyEat_OtsMaking::moveJug() {
    waterJug->setPosition(touchLocation);
    const bool overBowl =
        waterJug->getBoundingBox().intersectsRect(mixBowl->getBoundingBox()) || hint->isOnArrow(waterJug);
    if (overBowl && waterJug->getTag() == kJugReady)
        pourWater();
}

// The jug tips over the bowl (clockwise, to the right) and pours for 2 s;
// 4.4 s after the water starts the oats are handed back.
void BabyEat_OtsMaking::pourWater() {
    hint->HideHint();
    selectedTool = None;
    // Touches are not held during the pour. The tag refuses the jug from here on, and the spoon
    // and the mixer have already been sent away.
    waterJug->setTag(kJugPoured);
    waterJug->setPosition(522.04f, 459.11f);
    // Counted from the start, the water runs from 0.2 s to 2.2 s, the jug is upright at 2.4 s and
    // home at 2.6 s, and the bowl is handed back at 4.6 s.
    waterJug->runAction(Sequence::create(
        RotateTo::create(0.2f, 30), CallFunc::create([this] {
            waterParticles->resetSystem();
            loopSoundId = audio().playEffect("water pour.mp3", true);
        }),
        DelayTime::create(2.0f), CallFunc::create([this] {
            waterParticles->stopSystem();
            AppriciationSound(this);
            audio().stopEffect(loopSoundId);
            AddParticle(this, mixBowl->getPosition(), false, true, 1000, true);
            bowlContents->setTexture("BE_Ots_BowlWater3.png");
        }),
        RotateTo::create(0.2f, 0), MoveTo::create(0.2f, kJugHome), DelayTime::create(2.0f),
        CallFunc::create([this] { handBack(); })));
}

void BabyEat_OtsMaking::handBack() {
    handBackTo<Baby_Eating>([](Baby_Eating& scene) { scene.ShowOatsBowl(); });
}
