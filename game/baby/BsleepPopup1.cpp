#include "game/baby/BsleepPopup1.h"

#include "engine/actions/Actions.h"
#include "engine/core/Sprite.h"
#include "engine/widgets/ProgressTimer.h"
#include "game/baby/BabySleeping.h"
#include "game/toolkit/Helpers.h"
#include "game/toolkit/HintAnimation.h"
#include "game/toolkit/Nudge.h"

using namespace eng;

namespace {

const Vec2 kOverTheBox{719.1f, 453.49f};
const Vec2 kOverTheBottle{592, 431};
// The third scoop closes the bottle.
constexpr int kBottleFull = 4;

}  // namespace

bool BsleepPopup1::init() {
    if (!Layer::init()) return false;
    addDimBackdrop(this, 150);
    hint = createLayer<HintAnimation>();
    addChild(hint, 20);
    background = createSprite(this, "BSleep_P1_Back.png", {632.86f, 419.94f});
    holdTimer = background;
    addProgressBar();
    addPowderBox();
    addMilkBottle();
    bottleCap = createSprite(this, "BS_P1_cap.png", {504, 321});
    addSpoon();

    ToolEntry(spoon, spoonHome, 0);
    hint->ShowTapHintHand(spoonHome, 0, 1);
    scheduleTouchRegister(2.0f);
    // The spoon, while it waits at home.
    Nudge::addTo(this, [this] {
        return spoon->getPosition() == spoonHome && isReady(this, spoon) ? tapOn(this, spoon) : std::nullopt;
    });
    return true;
}

// The bar fills from the left, 35 % a scoop.
void BsleepPopup1::addProgressBar() {
    progressJar = createSprite(this, "BE_OtsBack.png", {632.86f, 584});
    progressBar = addBar(progressJar, "BE_OtsFront.png", centreOf(progressJar), BarGrowth::FromLeft, 0);
}

void BsleepPopup1::addPowderBox() {
    powderBox = createSprite(this, "BS_P1_Dabbo1.png", {720, 356});
    createSprite(powderBox, "BS_P1_powder-.png", centreOf(powderBox), 1);
    createSprite(powderBox, "BS_P1_Dabbo2.png", centreOf(powderBox), 1);  // the box's front, over the powder
}

void BsleepPopup1::addMilkBottle() {
    milkBottle = createSprite(this, "BS_P1_Bottle1.png", {592, 348});
    Vec2 centre = centreOf(milkBottle);
    createSprite(milkBottle, "BS_P1_BottleShadow.png", {centre.x, centre.y - 50}, -1);
}

void BsleepPopup1::addSpoon() {
    spoon = createSprite(this, "BS_P1_Spoon.png", {2000, 403});
    spoonPowder = createSprite(spoon, "BS_P1_SpoonItem.png", {23, 20.48f});
    spoonPowder->setOpacity(0);
    // The count starts at 1 to match the first bottle picture, so the three pours bring it to 2, 3
    // and 4, and 4 is kBottleFull.
    spoonPowder->setTag(1);
}

// --- Touches --------------------------------------------------------------

bool BsleepPopup1::onTouchBegan(Touch* touch, Event*) {
    touchLocation = touchInLayer(touch);
    // After the third scoop the spoon is done, even on its way out.
    const bool spoonDone = spoonPowder->getTag() >= kBottleFull || isLeaving(spoon);
    if (isHeld() || spoonDone || !spoon->getBoundingBox().containsPoint(touchLocation)) return true;
    TapButtonSound();
    spoonSelected = 1;
    hint->HideHint();
    // An empty spoon goes to the box, a full one to the bottle.
    hint->ShowArrowHint(spoonPowder->getOpacity() == 0 ? kOverTheBox : kOverTheBottle, 0, 0, 0);
    return true;
}

void BsleepPopup1::onTouchMoved(Touch* touch, Event*) {
    if (spoonSelected != 1) return;
    touchLocation = touchInLayer(touch);
    spoon->setPosition(touchLocation);
    Rect spoonBox = spoon->getBoundingBox();
    // The spoon's picture on the arrow reaches what the arrow points at.
    const bool onArrow = hint->isOnArrow(spoon);
    if ((spoonBox.intersectsRect(powderBox->getBoundingBox()) || onArrow) && spoonPowder->getOpacity() == 0)
        scoopPowder();
    else if ((spoonBox.intersectsRect(milkBottle->getBoundingBox()) || onArrow) && spoonPowder->getOpacity() == 255)
        pourIntoBottle();
}

void BsleepPopup1::onTouchEnded(Touch* touch, Event* event) {
    ListenerLayer::onTouchEnded(touch, event);
    // A pour has already cleared spoonSelected, so lifting the finger during it does not start a
    // move home against the running sequence.
    if (spoonSelected != 1) return;
    // The spoon goes home; powder already on it stays on it.
    spoon->runAction(MoveTo::create(0.2f, spoonHome));
    spoonSelected = 0;
    hint->HideHint();
    hint->ShowTapHintHand(spoonHome, 0, 0.5f);
}

// --- The bottle -----------------------------------------------------------

void BsleepPopup1::scoopPowder() {
    PlaySound("common put.mp3");
    hint->HideHint();
    hint->ShowArrowHint(kOverTheBottle, 0, 0, 0);
    spoonPowder->setOpacity(255);
}

// The powder falls into the bottle; the bar rises and the spoon goes home
// (after the third scoop it leaves and the cap closes the bottle).
void BsleepPopup1::pourIntoBottle() {
    hint->HideHint();
    spoon->setPosition(652, 455);
    // The hold matches the sequence below: 1 s of falling powder and two waits of 1 s. The bar,
    // which starts after the first second and runs 1.5 s, has therefore settled before the next
    // pour reads its percentage.
    HoldTouchOFF(3.0f);
    spoonPowder->setTag(spoonPowder->getTag() + 1);
    spoonSelected = 0;
    int scoops = spoonPowder->getTag();
    spoonPowder->runAction(Sequence::create(
        Spawn::create(MoveBy::create(1.0f, {0, -100}), FadeOut::create(1.0f)), CallFunc::create([this, scoops] {
            // The third scoop asks for 105 %: the bar stops at full.
            progressBar->runAction(ProgressTo::create(1.5f, progressBar->getPercentage() + 35));
            // The first pour has raised the tag from 1 to 2, so it shows picture 2; the third
            // shows picture 4.
            milkBottle->runAction(showPicture(numbered("BS_P1_Bottle", scoops), 0.5f));
            if (scoops == kBottleFull)
                ToolExit(spoon, spoonHome + Vec2{1000, 0}, 0);
            else
                spoon->runAction(MoveTo::create(1.0f, spoonHome));
        }),
        DelayTime::create(1.0f), CallFunc::create([this] {
            AppriciationSound(this);
            AddParticle(this, milkBottle->getPosition(), false, true, 100, true);
            hint->ShowTapHintHand(spoonHome, 0, 1);
            // The fall moved the powder 100 down within the spoon. It is put back while still
            // invisible, or the next scoop would appear below the spoon.
            spoonPowder->setPosition(23, 20);
        }),
        DelayTime::create(1.0f), CallFunc::create([this, scoops] {
            if (scoops == kBottleFull) closeTheBottle();
        })));
}

// Runs 3 s after the third pour began. The cap waits 1 s, takes 0.5 s to reach the bottle and
// rests 1 s before the hand-back, so the child sees the closed bottle first.
void BsleepPopup1::closeTheBottle() {
    HoldTouchOFF(2.0f);
    hint->HideHint();
    bottleCap->runAction(Sequence::create(
        DelayTime::create(1.0f), MoveTo::create(0.5f, {591.73f, 434.37f}), DelayTime::create(1.0f),
        CallFunc::create([this] {
            handBackTo<BabySleeping>([](BabySleeping& scene) { scene.showPanelItem(BabySleeping::MilkBottle); });
        })));
}
