#include "game/baby/BabyEat_LiquidMaking.h"

#include "engine/actions/Actions.h"
#include "engine/core/Sprite.h"
#include "engine/core/Texture2D.h"
#include "engine/audio/AudioEngine.h"
#include "engine/widgets/ParticleSystem.h"
#include "game/baby/Baby_Eating.h"
#include "game/toolkit/Helpers.h"
#include "game/toolkit/HintAnimation.h"
#include "game/toolkit/NodeMarks.h"
#include "game/toolkit/Nudge.h"

using namespace eng;

namespace {

constexpr int kSpoon = 6;
// A flavour bottle that may be picked, and one locked once the spoon is taken.
constexpr uint8_t kPickable = kOpenToTouch;
constexpr uint8_t kLocked = kShownButClosed;
// The leaf has been dropped in: it stays, barely visible.
constexpr uint8_t kLeafUsed = 1;
// The arrow bounces above the bowl; a flavour pours when it reaches the
// bowl's mouth.
const Vec2 kBowlArrow{627.15f, 320.51f};
const Rect kBowlMouth{{622, 284}, {50, 50}};

}  // namespace

bool BabyEat_LiquidMaking::init() {
    if (!Layer::init()) return false;
    addDimBackdrop(this, 150);
    background = createSprite(this, "BE_LM_bg.png", {626.01f, 382.8f});
    holdTimer = background;
    hint = createLayer<HintAnimation>();
    addChild(hint, 20);

    addBowl();
    addSpoon();
    addFlavours();
    liquidColours = {{{230, 49, 181}, {15, 190, 131}, {5, 165, 255}, {244, 1, 255}, {255, 114, 1}}};
    pourParticles = ParticleSystemQuad::create("p2_milkSpilles.plist");
    addChild(pourParticles);
    pourParticles->setPosition(571.44f, 376.45f);
    pourParticles->stopSystem();
    addLeafAndBottle();

    hint->ShowTapHintHand(liquidHomes[0], 0, 0.5f);
    scheduleTouchRegister(2.0f);
    // Latest first: the spoon at home, else the leaf once it has come, else
    // a flavour to pour.
    Nudge::addTo(this, [this]() -> std::optional<NudgeStep> {
        if (spoon->getPosition() == spoonHome && isReady(this, spoon)) return tapOn(this, spoon);
        if (leafDrop->getOpacity() == 0 && isReady(this, leafThumb)) return tapOn(this, leafThumb);
        return tapOnFirstReady(this, liquidThumbs);
    });
    return true;
}

// The milk lies between the bowl's back and front; the flavour's colour
// fades in over it while stirring.
void BabyEat_LiquidMaking::addBowl() {
    bowlBack = createSprite(this, numbered("BE_LM_Bowl", 1), {628, 286}, 1);
    bowlFront = createSprite(this, numbered("BE_LM_Bowl", 2), {624.87f, 205.49f}, 4);
    plainLiquid = createSprite(this, "BE_LM_lequaid.png", {626, 189}, 2);
    leafDrop = createSprite(this, "BE_LM_leafUse.png", {627, 344}, 2);
    leafDrop->setOpacity(0);
    // Added after the plain liquid at the same z order, so it covers it while fading in. Opacity 0
    // also means not stirred yet: moveSpoon tests it.
    colouredLiquid = createSprite(this, "BE_LM_lequaid.png", {626, 189}, 2);
    colouredLiquid->setOpacity(0);
}

void BabyEat_LiquidMaking::addSpoon() {
    // x 2000 keeps the spoon out of reach until a flavour has been poured. Its z order 2 puts it
    // above the bowl's back at 1 and below the front at 4, so it dips into the bowl.
    spoon = createSprite(this, "BE_LM_Spoon.png", {2000, 384}, 2);
    spoonLiquid = createSprite(spoon, "BE_LM_lequaid.png", {20, 17}, 2);
    spoonLiquid->setOpacity(0);
    spoonLiquid->setRotation(15);
    spoonLiquid->setScale(0.32f, 0.25f);
}

void BabyEat_LiquidMaking::addFlavours() {
    for (int n = 1; n <= 5; ++n) {
        Sprite* bottle = createSprite(this, numbered("BE_LM_PanelLiquid", n), liquidHomes[n - 1], 2);
        const Vec2 centre = centreOf(bottle);
        // The shadow is the bottle's child and moves with it, while the bunch belongs to the
        // layer, so that pickFlavour can send it elsewhere while the bottle is dragged.
        createSprite(bottle, "BE_LM_shedow.png", {centre.x, centre.y - 90}, 1);
        liquidThumbs[n - 1] = bottle;
        liquidBunches[n - 1] = createSprite(this, "BE_LM_Buch.png", liquidHomes[n - 1], 1);
    }
}

void BabyEat_LiquidMaking::addLeafAndBottle() {
    // The leaf and the feeding bottle wait far outside the picture; stir brings the first and
    // dropLeaf the second.
    leafThumb = createSprite(this, "BE_LM_Leaf_thumb.png", {9610.9f, 248.62f});
    const Vec2 leafCentre = centreOf(leafThumb);
    createSprite(leafThumb, "BE_Plate.png", {leafCentre.x + 70, leafCentre.y - 20}, -1);
    feedBottle = createSprite(this, "BE_LM_EmptyBottlw.png", {-1440, 228});
    const Vec2 bottleCentre = centreOf(feedBottle);
    bottleBunch = createSprite(feedBottle, "BE_LM_Buch.png", {bottleCentre.x - 50, bottleCentre.y - 50}, -1);
}

// --- Touches --------------------------------------------------------------

bool BabyEat_LiquidMaking::onTouchBegan(Touch* touch, Event*) {
    touchLocation = touchInLayer(touch);
    if (isHeld()) return true;
    for (int n = 1; n <= 5; ++n) {
        const Sprite* bottle = liquidThumbs[n - 1];
        if (bottle->getBoundingBox().containsPoint(touchLocation) && bottle->getOpacity() == kPickable) {
            pickFlavour(n);
            break;
        }
    }
    if (spoon->getBoundingBox().containsPoint(touchLocation) && canTakeSpoon())
        takeSpoon();
    else if (leafThumb->getBoundingBox().containsPoint(touchLocation) && leafDrop->getOpacity() == 0)
        dropLeaf();
    return true;
}

// The flavour picked last sets the drink's colour and the number handed
// back.
void BabyEat_LiquidMaking::pickFlavour(int n) {
    selectedLiquid = n;
    hint->HideHint();
    hint->ShowArrowHint(kBowlArrow, 0, 0, 0);
    TapButtonSound();
    Sprite* bunch = liquidBunches[n - 1];
    bunch->stopAllActions();
    bunch->runAction(MoveTo::create(0.1f, {482.06f, 128.77f}));
    // The tag keeps the flavour after selectedLiquid goes back to 0; fillBottle reads it for the
    // picture and for the number handed back.
    feedBottle->setTag(n);
    colouredLiquid->setColor(liquidColours[n - 1]);
    spoonLiquid->setColor(liquidColours[n - 1]);
    // Flavour 4 pours with the drops of flavour 1.
    pourParticles->setTexture(TextureCache::instance().addImage(numbered("BE_LM_Dot", n == 4 ? 1 : n)));
}

// The spoon stirs once, then fills the bottle once the leaf is in; it cannot
// be taken between the two, nor while it leaves.
bool BabyEat_LiquidMaking::canTakeSpoon() const {
    if (isLeaving(spoon) || spoonLiquid->getOpacity() != 0) return false;
    return colouredLiquid->getOpacity() == 0 || leafDrop->getOpacity() == kLeafUsed;
}

// Taking the spoon ends the choosing of flavours, even if it is put back
// without stirring.
void BabyEat_LiquidMaking::takeSpoon() {
    for (Sprite* bottle : liquidThumbs) {
        bottle->stopAllActions();
        // onTouchBegan takes only bottles at 255. The lock keeps the colour and the tag from
        // changing once stirring can begin, and keeps a new pour from calling the spoon in again.
        bottle->setOpacity(kLocked);
    }
    TapButtonSound();
    selectedLiquid = kSpoon;
    hint->HideHint();
    hint->ShowArrowHint(kBowlArrow, 0, 0, 0);
}

// The leaf falls into the bowl; 2 s later the spoon and the bottle come.
void BabyEat_LiquidMaking::dropLeaf() {
    TapButtonSound();
    HoldTouchOFF(1.0f);
    hint->HideHint();
    // The leaf falls 100, from y 344 to 244, while it fades in. It ends at opacity 1 rather than
    // 0, because 0 is what lets onTouchBegan drop the leaf.
    leafDrop->runAction(Sequence::create(Spawn::create(FadeIn::create(1.0f), MoveBy::create(1.0f, {0, -100})),
                                         FadeTo::create(0, kLeafUsed),
                                         CallFunc::create([this] { ToolExit(leafThumb, {100000, 100000}, 0); }),
                                         DelayTime::create(1.0f), CallFunc::create([this] {
                                             ToolEntry(spoon, spoonHome, 0);
                                             ToolEntry(feedBottle, {440, 228}, 0);
                                             hint->ShowTapHintHand(spoonHome, 0, 0.5f);
                                         })));
}

void BabyEat_LiquidMaking::onTouchMoved(Touch* touch, Event*) {
    touchLocation = touchInLayer(touch);
    if (selectedLiquid >= 1 && selectedLiquid <= 5)
        moveFlavour(selectedLiquid);
    else if (selectedLiquid == kSpoon)
        moveSpoon();
}

void BabyEat_LiquidMaking::onTouchEnded(Touch* touch, Event* event) {
    ListenerLayer::onTouchEnded(touch, event);
    if (selectedLiquid == kSpoon) {
        selectedLiquid = 0;
        spoon->runAction(MoveTo::create(0.2f, spoonHome));
        hint->HideHint();
        hint->ShowTapHintHand(spoonHome, 0, 0.5f);
    } else if (selectedLiquid >= 1 && selectedLiquid <= 5) {
        returnFlavour(selectedLiquid);
    }
}

// A flavour let go anywhere but over the bowl goes back to its place.
void BabyEat_LiquidMaking::returnFlavour(int n) {
    const Vec2 home = liquidHomes[n - 1];
    hint->HideHint();
    hint->ShowTapHintHand(home, 0, 0.5f);
    Sprite* bottle = liquidThumbs[n - 1];
    bottle->setLocalZOrder(1);
    Sprite* bunch = liquidBunches[n - 1];
    bunch->stopAllActions();
    bunch->runAction(MoveTo::create(0.1f, home));
    bottle->runAction(MoveTo::create(0.1f, home));
    selectedLiquid = 0;
}

// --- Pouring the flavour --------------------------------------------------

void BabyEat_LiquidMaking::moveFlavour(int n) {
    Sprite* bottle = liquidThumbs[n - 1];
    bottle->setLocalZOrder(10);
    bottle->setPosition(touchLocation + Vec2{0, 100});
    if (bottle->getBoundingBox().intersectsRect(kBowlMouth) || hint->isOnArrow(bottle)) pourFlavour(n);
}

// The bottle tips to the right (clockwise) over the bowl and pours for 1 s;
// then the spoon comes.
void BabyEat_LiquidMaking::pourFlavour(int n) {
    hint->HideHint();
    HoldTouchOFF(3.0f);
    Sprite* bottle = liquidThumbs[n - 1];
    const Vec2 home = liquidHomes[n - 1];
    bottle->setPosition(523.19f, 337.84f);
    // Tilting, pouring, righting and going home take 0.2 + 1.0 + 0.1 + 0.1 = 1.4 s, then the spoon
    // is called in. The lambdas copy n, home and bottle, as they run after this method has
    // returned.
    bottle->runAction(Sequence::create(
        RotateTo::create(0.2f, 30), CallFunc::create([this] {
            pourParticles->resetSystem();
            loopSoundId = audio().playEffect("water pour.mp3", true);
        }),
        DelayTime::create(1.0f), CallFunc::create([this, n, home] {
            pourParticles->stopSystem();
            audio().stopEffect(loopSoundId);
            liquidBunches[n - 1]->runAction(Sequence::create(DelayTime::create(0.2f), MoveTo::create(0.1f, home)));
        }),
        RotateTo::create(0.1f, 0), MoveTo::create(0.1f, home), CallFunc::create([this, bottle] {
            bottle->setLocalZOrder(1);
            selectedLiquid = 0;
            ToolEntry(spoon, spoonHome, 0);
            hint->ShowTapHintHand(spoonHome, 0, 0.5f);
        })));
}

// --- The spoon: stirring, then filling the bottle -------------------------

void BabyEat_LiquidMaking::moveSpoon() {
    spoon->setPosition(touchLocation);
    if (!spoon->getBoundingBox().intersectsRect(bowlBack->getBoundingBox()) && !hint->isOnArrow(spoon)) return;
    if (colouredLiquid->getOpacity() == 0)
        stir();
    else if (spoonLiquid->getOpacity() == 0)
        fillBottle();
}

// Three strokes over 3 s spread the flavour's colour; then the leaf comes.
void BabyEat_LiquidMaking::stir() {
    hint->HideHint();
    HoldTouchOFF(3.0f);
    // Cleared at once, so the same touch no longer moves the spoon and its release does not send
    // it home in the middle of the strokes.
    selectedLiquid = 0;
    colouredLiquid->runAction(FadeIn::create(3.0f));
    plainLiquid->runAction(FadeOut::create(3.0f));
    spoon->setPosition(636, 254);
    loopSoundId = audio().playEffect("mixture mix with spoon.mp3", true);
    // One stroke there and back takes 1 s, so three of them last as long as the two fades and the
    // hold.
    auto* stroke = Sequence::create(MoveTo::create(0.5f, {692, 272}), MoveTo::create(0.5f, {636, 254}));
    spoon->runAction(Sequence::create(Repeat::create(stroke, 3), CallFunc::create([this] {
                                          audio().stopEffect(loopSoundId);
                                          AppriciationSound(this);
                                          AddParticle(this, bowlBack->getPosition(), false, true, 1000, true);
                                          ToolExit(spoon, spoonHome + Vec2{1000, 0}, 0);
                                      }),
                                      DelayTime::create(1.0f), CallFunc::create([this] {
                                          ToolEntry(leafThumb, leafHome, 0);
                                          hint->ShowTapHintHand(leafHome, 0, 0.5f);
                                      })));
}

// A spoonful goes into the bottle, which shows the flavour; 2.7 s after the
// scoop the drink is handed back.
void BabyEat_LiquidMaking::fillBottle() {
    PlaySound("plunger put.mp3");
    hint->HideHint();
    HoldTouchOFF(3.0f);
    selectedLiquid = 0;
    spoonLiquid->setOpacity(255);
    spoon->setLocalZOrder(2);
    spoon->setPosition(636, 254);
    // The spoon rests 0.5 s, moves 0.2 s to the bottle and lets the liquid fall for 1 s. The
    // bottle changes its picture at 1.7 s and the drink is handed back at 2.7 s, within the 3 s
    // hold.
    spoon->runAction(Sequence::create(
        DelayTime::create(0.5f), MoveTo::create(0.2f, {490, 398}), CallFunc::create([this] {
            spoonLiquid->runAction(Spawn::create(MoveBy::create(1.0f, {0, -100}), FadeOut::create(1.0f)));
        }),
        DelayTime::create(1.0f), CallFunc::create([this] {
            AddParticle(this, feedBottle->getPosition(), false, true, 1000, true);
            PlaySound("plunger put.mp3");
            feedBottle->setTexture(numbered("BE_LM_PanelLiquid", feedBottle->getTag()));
            ToolExit(spoon, spoonHome + Vec2{1000, 0}, 0);
            bottleBunch->runAction(MoveTo::create(0.1f, centreOf(feedBottle)));
        }),
        DelayTime::create(1.0f), CallFunc::create([this] {
            // Copied into a local, so the lambda given to the scene carries only the number and
            // does not reach back into this popup.
            const int flavour = feedBottle->getTag();
            handBackTo<Baby_Eating>([flavour](Baby_Eating& scene) { scene.ShowLiquid(flavour); });
        })));
}
