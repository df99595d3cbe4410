/*
 * Runs a juice-making popup as a fixed chain: tap the one lit fruit, drag the blender to the jug,
 * tip the ice bowl over the glass, then pour from the jug. A touch picks a tool and sets
 * currentStep, each move drags that tool, and reaching the goal starts a timed animation. Tags on
 * the tools open the next step, so the order is kept by whichever animation or method sets them.
 * After the pouring, the result is handed to the Mommy_Eating scene.
 */
#include "game/mother/JuicePopup.h"

#include <string>

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Sprite.h"
#include "engine/core/Texture2D.h"
#include "engine/widgets/ParticleSystem.h"
#include "engine/widgets/ProgressTimer.h"
#include "game/mother/Mommy_Eating.h"
#include "game/shell/Globals.h"
#include "game/toolkit/Helpers.h"
#include "game/toolkit/HintAnimation.h"
#include "game/toolkit/Nudge.h"

using namespace eng;

namespace {

// The tool under the finger at the moment, not the progress of the game; progress is kept in the
// tools' tags.
enum Step { None = 0, Blender = 1, IceBowl = 2, Jug = 3 };
// Tags of the tools: the blender has blended; the ice bowl may be dragged
// (then has dropped its ice); the jug may be dragged.
constexpr int kBlended = 1;
// The same value as kBlended, but with the opposite sense: on the blender 1 means finished, on the
// bowl and jug it means ready. Check a tag only against the constants of its own tool.
constexpr int kMayDrag = 1;
constexpr int kIceDropped = 2;

const Vec2 kFruitButtonSpots[4] = {{542.61f, 587.67f}, {765.39f, 586.47f}, {543.75f, 488.23f}, {765, 488.23f}};
const Vec2 kIceCubeSpots[5] = {{85.61f, 77.31f}, {54.76f, 64.13f}, {25.06f, 70.12f}, {45.62f, 83.3f}, {70.76f, 79.7f}};
const Vec2 kJugHome{661.72f, 224.66f};
const Vec2 kIceBowlHome{813.38f, 203.1f};

// A juice bar fills from the bottom, so lowering it empties the top.
ProgressTimer* juiceBar(const std::string& file, float percent) { return createBar(file, BarGrowth::FromBottom, percent); }

}  // namespace

bool JuicePopup::init() {
    if (!Layer::init()) return false;
    addDimBackdrop(this, 150);
    background = createSprite(this, "ME_Juicebg.png", {651.14f, 387.6f});
    hint = createLayer<HintAnimation>();
    addChild(hint, 100);

    for (int i = 0; i < 4; ++i) {
        fruitButtons[i] = createSprite(this, numbered("ME_Juice_PanelItem", i + 1), kFruitButtonSpots[i]);
        fruitButtons[i]->setOpacity(150);
    }
    // WhichJuice counts from 1 and must lie in 1 to 4. Full opacity is also what marks a button as
    // tappable: onTouchBegan() takes a fruit only at 255, so the three at 150 ignore touches.
    fruitButtons[WhichJuice - 1]->setOpacity(255);
    addJug();
    addGlass();
    addIceBowl();
    blender = createSprite(this, "ME_Machine1.png", {100000, 100000});

    hint->ShowTapHintHand(fruitButtons[WhichJuice - 1]->getPosition(), 0, 0);
    scheduleTouchRegister(2.0f);
    // A fruit, the blender, then the ice and the jug.
    Nudge::addTo(this, [this]() -> std::optional<NudgeStep> {
        if (std::optional<NudgeStep> fruit = tapOnFirstReady(this, fruitButtons)) return fruit;
        if (blender->getTag() != kBlended && isReady(this, blender)) return tapOn(this, blender);
        // At most one of the two matches at a time, because dropIce() moves the bowl on to
        // kIceDropped in the same call that gives the jug kMayDrag.
        for (const Sprite* tool : {iceBowl, jug})
            if (tool->getTag() == kMayDrag && isReady(this, tool)) return tapOn(this, tool);
        return std::nullopt;
    });
    return true;
}

void JuicePopup::addJug() {
    jug = createSprite(this, "ME_Juice_jug.png", kJugHome, 2);
    fruitPiece = createSprite(jug, "ME_Juice_JugPiece1.png", {55.21f, 100.98f}, -1);
    fruitPiece->setOpacity(0);
    // Full from the start but invisible: blending only fades it in, and pouring later lowers it
    // from 100 to 0.
    jugJuice = juiceBar("ME_Juice_JugColor1.png", 100);
    jugJuice->setPosition(50.5f, 81.81f);
    jugJuice->setOpacity(0);
    jug->addChild(jugJuice, -1);
    jugWater = createSprite(jug, "ME_Juice_water.png", {50.5f, 81.81f}, -1);

    pourStream = ParticleSystemQuad::create("p2_milkSpilles.plist");
    pourStream->setPosition(550, 374);
    pourStream->setScaleX(-0.6f);  // pours to the left
    pourStream->setDuration(ParticleSystem::DURATION_INFINITY);
    addChild(pourStream);
    // The stream has no end of its own, so it is stopped here and waits for startPouring() to
    // restart it.
    pourStream->stopSystem();
}

void JuicePopup::addGlass() {
    glass = createSprite(this, "ME_Juice_glaas.png", {522, 274});
    glassJuice = juiceBar("ME_Juice_GlassJuice2.png", 0);
    glassJuice->setPosition(centreOf(glass));
    glass->addChild(glassJuice, -1);
    glassStraw = createSprite(glass, "ME_Juicestorw.png", {6, 107});
    glassIce = createSprite(glass, "ME_JuiceIce.png", {29, 34}, -1);
    glassIce->setScale(0.8f);
    glassIce->setOpacity(0);
}

void JuicePopup::addIceBowl() {
    iceBowl = createSprite(this, "ME_Juice_IceBowl1.png", kIceBowlHome);
    iceBowlFront = createSprite(iceBowl, "ME_Juice_IceBowl2.png", centreOf(iceBowl), 2);
    // The cubes lie at 1, between the bowl's own picture and its front at 2, so they look as if
    // they sit inside it.
    for (int k = 0; k < 5; ++k) iceCubes[k] = createSprite(iceBowl, "ME_JuiceIce.png", kIceCubeSpots[k], 1);
}

// --- Touches --------------------------------------------------------------

bool JuicePopup::onTouchBegan(Touch* touch, Event*) {
    touchLocation = touchInLayer(touch);
    for (int i = 1; i <= 4; ++i) {
        Sprite* button = fruitButtons[i - 1];
        if (button->getBoundingBox().containsPoint(touchLocation) && button->getOpacity() == 255) chooseFruit(i);
    }
    takeTool();
    return true;
}

// The fruit drops into the jug and the juice takes its colour; the blender
// comes in.
void JuicePopup::chooseFruit(int i) {
    hint->HideHint();
    // Dimming the button also switches it off, so a fruit can be chosen only once.
    fruitButtons[i - 1]->setOpacity(150);
    TapButtonSound();
    // Raised by 200 and then moved by -200, the piece ends where it began: 100.98 goes to 300.98
    // and back. The picture swap takes the first 0.1 s, so it lands after about 0.6 s.
    fruitPiece->setPositionY(fruitPiece->getPositionY() + 200);
    fruitPiece->runAction(Sequence::create(showPicture(numbered("ME_Juice_JugPiece", i)),
                                           Spawn::create(MoveBy::create(0.5f, {0, -200}), FadeIn::create(0.5f))));
    // The jug's bar, the glass's bar and the stream all take the number of the chosen fruit, so
    // the colours agree when the juice is poured.
    jugJuice->setSprite(Sprite::create(numbered("ME_Juice_JugColor", i)));
    glassJuice->setSprite(Sprite::create(numbered("ME_Juice_GlassJuice", i)));
    pourStream->setTexture(TextureCache::instance().addImage(numbered("ME_Dot", i)));
    blender->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] {
                                            ToolEntry(blender, blenderHome, 0);
                                            hint->ShowTapHintHand(blenderHome, 0, 0.7f);
                                        })));
}

// Picks up the blender, or the ice bowl or jug once their step is open.
void JuicePopup::takeTool() {
    // The blender is tested first and returns, so it wins where it overlaps the bowl or the jug.
    if (blender->getBoundingBox().containsPoint(touchLocation) && blender->getTag() != kBlended &&
        !isLeaving(blender)) {
        TapButtonSound();
        hint->HideHint();
        hint->ShowArrowHint({644.29f, 331.29f}, 0, 0, 0);  // bouncing down at the jug
        currentStep = Blender;
        return;
    }
    if (iceBowl->getBoundingBox().containsPoint(touchLocation) && iceBowl->getTag() == kMayDrag)
        currentStep = IceBowl;
    else if (jug->getBoundingBox().containsPoint(touchLocation) && jug->getTag() == kMayDrag)
        currentStep = Jug;
    else
        return;
    TapButtonSound();
    hint->HideHint();
    hint->ShowArrowHint({520.9f, 364.47f}, 0, 0, 0);  // bouncing down at the glass
}

void JuicePopup::onTouchMoved(Touch* touch, Event*) {
    touchLocation = touchInLayer(touch);
    switch (currentStep) {
    case Blender: moveBlender(); break;
    case IceBowl: moveIceBowl(); break;
    case Jug: moveJug(); break;
    default: break;
    }
}

void JuicePopup::onTouchEnded(Touch* touch, Event* event) {
    ListenerLayer::onTouchEnded(touch, event);
    // A tool let go before reaching its goal goes home. Once blending or the ice drop has begun,
    // currentStep is already None, so lifting the finger does not send the tool home in the middle
    // of its animation.
    switch (currentStep) {
    case Blender:
        hint->HideHint();
        hint->ShowTapHintHand(blenderHome, 0, 0.7f);
        blender->runAction(MoveTo::create(0.2f, blenderHome));
        break;
    case IceBowl:
        hint->HideHint();
        hint->ShowTapHintHand(kIceBowlHome, 0, 0);
        iceBowl->setLocalZOrder(1);
        iceBowl->runAction(MoveTo::create(0.01f, kIceBowlHome));
        break;
    case Jug:
        hint->HideHint();
        hint->ShowTapHintHand(kJugHome, 0, 0);
        jug->setLocalZOrder(2);
        jug->runAction(MoveTo::create(0.01f, kJugHome));
        break;
    default: break;
    }
    currentStep = None;
}

// --- Blending -------------------------------------------------------------

void JuicePopup::moveBlender() {
    blender->setPosition(touchLocation);
    // Blending starts once the blender reaches into the jug.
    if (blender->getBoundingBox().containsPoint({646.57f, 222.27f}) || hint->isOnArrow(blender)) startBlending();
}

// The water turns into juice in 3 s while the blender shakes for 4 s.
void JuicePopup::startBlending() {
    // loopSound is shared with startPouring(). This loop is stopped after 3 s, in the same
    // callback that frees the bowl, and the jug opens only after the bowl, so the pouring sound
    // cannot overwrite a handle still in use.
    loopSound = audio().playEffect("mixture mix with spoon.mp3", true);
    hint->HideHint();
    blender->setLocalZOrder(1);
    HoldTouchOFF(3.0f);

    jugWater->runAction(FadeOut::create(3.0f));
    jugJuice->runAction(Sequence::create(FadeIn::create(3.0f), CallFunc::create([this] {
                                             iceBowl->setTag(kMayDrag);
                                             audio().stopEffect(loopSound);
                                         })));
    fruitPiece->runAction(FadeOut::create(1.0f));

    blender->setTexture("ME_Machine2.png");
    // The finger may have left the blender anywhere near the jug, so it is set to a fixed spot and
    // the shake then swings 20 to either side of it.
    blender->setPosition(650.58f, 279.04f);
    auto* shake = Sequence::create(MoveTo::create(0.5f, {630.58f, 289.04f}), MoveTo::create(0.5f, {670.58f, 289.04f}));
    // One shake is two moves of 0.5 s, so four of them last 4 s. The bowl is already free at 3 s,
    // one second before the blender leaves and the hand points at the bowl.
    blender->runAction(Sequence::create(Repeat::create(shake, 4), CallFunc::create([this] {
                                            ToolExit(blender, {100000, 100000}, 0);
                                            AddParticle(this, jug->getPosition(), false, true, 1000, true);
                                            AppriciationSound(this);
                                            hint->ShowTapHintHand(iceBowl->getPosition(), 0, 0);
                                        })));
    // Set as the shaking starts, not when it ends, so takeTool() cannot pick the blender up again
    // during the 4 s.
    blender->setTag(kBlended);
    currentStep = None;
}

// --- Ice ------------------------------------------------------------------

void JuicePopup::moveIceBowl() {
    iceBowl->setLocalZOrder(10);
    iceBowl->setPosition(touchLocation);
    const bool overGlass =
        iceBowl->getBoundingBox().intersectsRect(glass->getBoundingBox()) || hint->isOnArrow(iceBowl);
    // The glass's cube doubles as the flag for ice: it stays at opacity 0 until a cube has fallen
    // in.
    if (overGlass && glassIce->getOpacity() == 0) dropIce();
}

// The bowl tips over the glass and one cube falls in.
void JuicePopup::dropIce() {
    hint->HideHint();
    HoldTouchOFF(2.0f);
    // The glass's cube stays invisible for another 0.7 s, so until then it is this tag and the
    // cleared currentStep that prevent a second drop.
    iceBowl->setTag(kIceDropped);
    iceBowl->stopAllActions();
    // With the glass at (522, 274) the bowl stands at (572, 354), above it and to the right,
    // whatever point it was dragged to. The cube's fixed moves below rely on that.
    iceBowl->setPosition(glass->getPosition() + Vec2{50, 80});
    iceBowl->runAction(Sequence::create(RotateTo::create(0.2f, -30), DelayTime::create(0.7f),
                                        RotateTo::create(0.2f, 0), MoveTo::create(0.1f, kIceBowlHome)));
    // The falling cube belongs to the bowl, so it cannot stay in the glass. It waits 0.3 s, moves
    // for 0.4 s and vanishes at 0.7 s, just when the glass's own cube appears. The bowl stays
    // tipped until 0.9 s, so it does not swing back under the falling cube.
    iceCubes[2]->runAction(Sequence::create(DelayTime::create(0.3f), MoveBy::create(0.2f, {-50, 0}),
                                            MoveBy::create(0.2f, {0, -70}), FadeOut::create(0)));
    glassIce->runAction(Sequence::create(DelayTime::create(0.7f), FadeIn::create(0), CallFunc::create([this] {
                                             PlaySound("plunger put.mp3");
                                             hint->ShowTapHintHand(kJugHome, 0, 0.9f);
                                         })));
    jug->setTag(kMayDrag);
    currentStep = None;
}

// --- Pouring --------------------------------------------------------------

void JuicePopup::moveJug() {
    jug->setLocalZOrder(10);
    jug->setPosition(touchLocation);
    const bool overGlass = jug->getBoundingBox().intersectsRect(glass->getBoundingBox()) || hint->isOnArrow(jug);
    if (overGlass && glassJuice->getPercentage() == 0) tiltJug();
}

// The jug tips over the glass for 2 s, goes home, and the juice is handed
// over 4.4 s after it reached the glass. The step stays open: the jug can be
// dragged again but the full glass takes no more.
void JuicePopup::tiltJug() {
    hint->HideHint();
    HoldTouchOFF(3.0f);
    // The stream belongs to the layer and stays at (550, 374), so the jug has to tip from a fixed
    // place too: (652, 344) for this glass. Moving the glass means moving the stream as well.
    jug->setPosition(glass->getPosition() + Vec2{130, 70});
    jug->runAction(Sequence::create(RotateTo::create(0.2f, -30), CallFunc::create([this] { startPouring(); }),
                                    DelayTime::create(2.0f), RotateTo::create(0.1f, 0), MoveTo::create(0.1f, kJugHome),
                                    DelayTime::create(2.0f), CallFunc::create([this] { handBack(); })));
}

void JuicePopup::startPouring() {
    loopSound = audio().playEffect("water pour.mp3", true);
    pourStream->resetSystem();
    // Both bars wait 0.2 s and run for 2 s, so the jug empties exactly as fast as the glass fills.
    // Counted from the start of the tilt, the filling ends at 2.4 s, about when the jug is home
    // again, which leaves 2 s for the burst and the praise before handBack().
    jugJuice->runAction(Sequence::create(DelayTime::create(0.2f), ProgressTo::create(2.0f, 0)));
    glassJuice->runAction(Sequence::create(DelayTime::create(0.2f), ProgressTo::create(2.0f, 100),
                                           CallFunc::create([this] {
                                               pourStream->stopSystem();
                                               audio().stopEffect(loopSound);
                                               AddParticle(this, glass->getPosition(), false, true, 1000, true);
                                               AppriciationSound(this);
                                           })));
}

// The scene is told only that the juice is ready to show, not which fruit was used.
void JuicePopup::handBack() {
    handBackTo<Mommy_Eating>([](Mommy_Eating& scene) { scene.showPanelItem(Mommy_Eating::Juice); });
}
