/*
 * Plays the fruit-cutting game as a chain that touches start and timed actions carry on. A touch
 * on an open panel fruit puts it on the board; dragging the knife onto the next uncut piece calls
 * cut(), which marks the piece and starts the knife's stroke and the fruit's own animation side by
 * side. The last cut ends in fruitDone(), which fills the bowl and, through afterBowlLayerGrown(),
 * opens the next fruit or leaves the scene. Progress lives in the sprites: tags on the pieces say
 * what is cut, and opacity on the panel fruits says what may be chosen.
 */
#include "game/mother/Burger.h"

#include <string>

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Sprite.h"
#include "engine/services/Random.h"
#include "game/mother/Mommy_Eating.h"
#include "game/toolkit/Helpers.h"
#include "game/toolkit/HintAnimation.h"
#include "game/toolkit/NodeMarks.h"

using namespace eng;

namespace {

// These values index kFruits, panelFruits and bowlFruits, and offerPanelFruit() counts on the same
// order, so they must change together.
enum Fruit { Cucumber = 0, Strawberry = 1, Banana = 2, Tomato = 3 };
constexpr int kCut = 1;
// The banana's knife goes one above the piece it cuts.
constexpr int kAboveThePiece = -1;

// The knife's place at each cut, and how the fruit's pieces then reach the
// bowl.
struct FruitRow {
    // The number of points is the number of cuts. Each fruit needs at least as many pieces as
    // points, since nextCut() uses one index for both.
    std::vector<Vec2> cutPoints;
    int knifeZ;
    bool knifeMirrored;
    float flyTime;     // pieces into the bowl
    float layerGrow;   // the bowl's fruit layer appearing
};

// Rows follow the Fruit enum. The strawberry's knife depth of 3 puts the blade between its halves,
// which lie at 2 and 4.
const FruitRow kFruits[4] = {
    {{{501.76f, 413.95f},
      {539.46f, 419.94f},
      {581.73f, 422.34f},
      {630.86f, 425.93f},
      {662.85f, 422.34f},
      {692.56f, 419.94f},
      {730.26f, 410.36f},
      {748.54f, 399.58f},
      {761.11f, 388.79f}},
     18, false, 0.3f, 0.3f},
    {{{604, 413.95f}}, 3, true, 0.3f, 0.3f},
    {{{423.48f, 418.74f}, {557.46f, 403.17f}, {676.28f, 411.56f}}, kAboveThePiece, true, 0.4f, 1.0f},
    {{{548, 388}, {574, 382}, {643, 380}}, 18, false, 0.4f, 1.0f},
};

const Vec2 kPanelFruitSpots[4] = {{230, 540}, {230, 430}, {230, 310}, {230, 200}};
const Vec2 kBananaSpots[4] = {{624.87f, 348.06f}, {619.15f, 387.6f}, {599.73f, 391.19f}, {572.31f, 376.81f}};
// Far beyond any touch, so a parked knife can be neither seen nor grabbed.
const Vec2 kParked{100000, 100000};

float random01() { return Random::shared().uniform(); }

}  // namespace

bool Burger::init() {
    if (!Layer::init()) return false;
    selectedFruit = -1;
    addDimBackdrop(this, 100);
    hint = createLayer<HintAnimation>();
    addChild(hint, 80);

    background = createSprite(this, "ME_FC_bg.png", {611, 384});
    sideBoard = createSprite(this, "ME_FC_side.png", {228, 367});
    addFruitBowl();
    addBoardFruits();
    for (int i = 0; i < 4; ++i) {
        panelFruits[i] = createSprite(this, numbered("ME_FC_PanelFruit", i + 1), kPanelFruitSpots[i], 3);
        // Opacity doubles as state: the touch test and nextStep() compare it with kOpenToTouch, so
        // changing it for looks alone would open or close a fruit.
        panelFruits[i]->setOpacity(i == 0 ? 255 : 100);
    }
    hint->ShowTapHintHand(panelFruits[0]->getPosition(), 0, 0.5f);
    // Starts far to the right of its home and comes in when the first fruit is chosen.
    knife = createSprite(this, "ME_knife.png", {1675, 400});
    knife->setFlippedX(true);
    Nudge::addTo(this, [this] { return nextStep(); });
    scheduleTouchRegister(2.0f);
    return true;
}

void Burger::addFruitBowl() {
    // Starts about 1000 to the right of bowlHome, the same distance at which ToolExit later leaves
    // it.
    fruitBowl = createSprite(this, "ME_FC_Bowl1.png", {1988.18f, 294.15f});
    for (int k = 0; k < 4; ++k) {
        // Children of the bowl, so each layer already filled travels with it when it slides in and
        // out.
        bowlFruits[k] = createSprite(fruitBowl, numbered("ME_FC_BowlFruit", k + 1), centreOf(fruitBowl));
        bowlFruits[k]->setScale(0);
    }
    createSprite(fruitBowl, "ME_FC_Bowl2.png", centreOf(fruitBowl));  // the bowl's front
}

// Every fruit waits on the board at scale 0 (the tomato at opacity 0) until
// it is chosen.
void Burger::addBoardFruits() {
    for (int k = 0; k < 10; ++k) {
        // All ten slices share one spot and are told apart by depth, 18 for the first down to 0
        // for the last, so cutting in order uncovers the next one.
        cucumberPieces.push_back(createSprite(this, numbered("ME_FC_DishCucumber", k + 1), {671, 378}, 18 - 2 * k));
        cucumberPieces.back()->setScale(0);
    }
    cucumberCut = createSprite(this, "ME_FC_CucmberCutted1.png", {601, 378}, 18);
    cucumberCut->setOpacity(0);

    strawberryHalves.push_back(createSprite(this, "ME_FC_DishStrawBerry2.png", {631.72f, 342.07f}, 2));
    strawberryHalves.back()->setRotation(60);
    strawberryHalves.push_back(createSprite(this, "ME_FC_DishStrawBerry3.png", {547, 345}, 4));
    strawberryHalves.back()->setRotation(-45);
    for (Sprite* half : strawberryHalves) half->setScale(0);

    for (int k = 0; k < 4; ++k) {
        // Depths 12, 14, 16 and 18 leave a free step above each piece for the knife: cutting the
        // second piece puts it at 15, still under the third.
        bananaPieces.push_back(createSprite(this, numbered("ME_FC_DishBanana", k + 1), kBananaSpots[k], 12 + 2 * k));
        bananaPieces.back()->setScale(0);
    }
    for (int k = 0; k < 4; ++k) {
        tomatoParts.push_back(createSprite(this, "ME_FC_TomatoPart.png", {576, 380}, 2 * k));
        tomatoParts.back()->setScale(0);
    }
    tomatoCut = createSprite(this, "ME_FC_TomatoCutted1.png", {576, 380}, 2);
    tomatoCut->setOpacity(0);
    // Here the tag is a picture number, not a cut mark: it starts at 1 and the three cuts raise it
    // to 2, 3 and 4. nextCut() never looks at this sprite.
    tomatoCut->setTag(1);
}

// --- Touches --------------------------------------------------------------

bool Burger::onTouchBegan(Touch* touch, Event*) {
    touchLocation = touchInLayer(touch);
    for (int i = 0; i < 4; ++i) {
        Sprite* fruit = panelFruits[i];
        if (fruit->getBoundingBox().containsPoint(touchLocation) && fruit->getScaleX() > 0 && fruit->getTag() != 1 &&
            fruit->getOpacity() == kOpenToTouch)
            chooseFruit(i);
    }
    // The knife can be picked up before any fruit is chosen; ShowArrowHint() then gets -1 and
    // shows nothing.
    if (knife->getBoundingBox().containsPoint(touchLocation)) {
        TapButtonSound();
        knifeSelected = 1;
        ShowArrowHint(selectedFruit);
    }
    return true;
}

void Burger::chooseFruit(int fruit) {
    TapButtonSound();
    selectedFruit = fruit;
    hint->stopAllActions();
    hint->HideHint();
    hint->ShowTapHintHand(knifeHome, 0, 0);
    // Closed at once, so a second tap on the same fruit fails the opacity test in onTouchBegan.
    panelFruits[fruit]->setOpacity(kShownButClosed);
    // Has to come before showFruitOnBoard(), which scales these same slices back to 1 when the
    // cucumber is the chosen fruit.
    for (Sprite* piece : cucumberPieces) piece->setScale(0);
    // Fetches the knife from its starting place (x 1675 against 875) or from kParked. Its running
    // actions are stopped first, so that no earlier move pulls against this one.
    if (knife->getPositionX() != knifeHome.x) {
        knife->stopAllActions();
        knife->runAction(MoveTo::create(0.1f, knifeHome));
    }
    showFruitOnBoard(fruit);
}

void Burger::showFruitOnBoard(int fruit) {
    knife->setFlippedX(kFruits[fruit].knifeMirrored);
    switch (fruit) {
    case Cucumber:
        for (Sprite* piece : cucumberPieces) piece->setScale(1);
        break;
    case Strawberry:
        for (Sprite* half : strawberryHalves) half->setScale(1);
        break;
    case Banana:
        for (Sprite* piece : bananaPieces) piece->setScale(1);
        break;
    // Only the whole tomato appears; its parts stay at scale 0 until cutTomato() grows them one by
    // one.
    case Tomato: tomatoCut->setOpacity(255); break;
    default: break;
    }
}

void Burger::ShowArrowHint(int fruit) {
    // Must come before nextCut(), which would index kFruits with -1.
    if (fruit < 0) return;
    int k = nextCut(fruit);
    if (k < 0) return;
    hint->HideHint();
    // The strawberry's arrow points at its middle rather than at the cut.
    Vec2 point = fruit == Strawberry ? Vec2{588.2f, 468} : kFruits[fruit].cutPoints[k];
    hint->ShowArrowHint(point, 0, 0, 0);
}

std::optional<NudgeStep> Burger::nextStep() const {
    // Once the fruit on the board has no cut left, this falls through to the panel. Between the
    // last cut and the next offer no panel fruit is open, so there is no step to show.
    if (selectedFruit >= 0 && nextCut(selectedFruit) >= 0) {
        std::optional<NudgeStep> step = tapOn(this, knife);
        if (step) step->arrow = selectedFruit == Strawberry ? Vec2{588.2f, 468} : kFruits[selectedFruit].cutPoints[nextCut(selectedFruit)];
        return step;
    }
    for (const Sprite* fruit : panelFruits)
        if (fruit->getScaleX() > 0 && fruit->getTag() != 1 && fruit->getOpacity() == kOpenToTouch) return tapOn(this, fruit);
    return std::nullopt;
}

void Burger::onTouchMoved(Touch* touch, Event*) {
    if (knifeSelected != 1) return;
    touchLocation = touchInLayer(touch);
    knife->setPosition(touchLocation);
    if (selectedFruit < 0) return;
    int k = nextCut(selectedFruit);
    // Only the next uncut piece is tested, which keeps the cuts in order. A touch of the boxes is
    // enough, because cut() moves the knife to the exact cut point itself.
    if (k >= 0 && (knife->getBoundingBox().intersectsRect(piecesOf(selectedFruit)[k]->getBoundingBox()) ||
                   hint->isOnArrow(knife)))
        cut(selectedFruit, k);
}

void Burger::onTouchEnded(Touch* touch, Event* event) {
    ListenerLayer::onTouchEnded(touch, event);
    toolTouchEnd();
}

void Burger::toolTouchEnd() {
    background->stopAllActions();
    // Lifting the finger after tapping a fruit also comes here. Without this test it would hide
    // the hand that chooseFruit() has just shown at the knife's home. It also makes a second call
    // after one cut do nothing.
    if (knifeSelected == 0) return;
    hint->HideHint();
    HoldTouchOFF(0.5f);
    knife->runAction(MoveTo::create(0.2f, knifeHome));
    // The knife has to be picked up again for each cut.
    knifeSelected = 0;
}

// --- Cutting --------------------------------------------------------------

const std::vector<Sprite*>& Burger::piecesOf(int fruit) const {
    switch (fruit) {
    case Cucumber: return cucumberPieces;
    case Strawberry: return strawberryHalves;
    case Banana: return bananaPieces;
    default: return tomatoParts;
    }
}

// The pieces beyond the last cut point fall off with the last cut.
int Burger::nextCut(int fruit) const {
    // Returns the first untagged piece that has a cut point, or -1 when the fruit is finished. The
    // strawberry has two halves but one point, so tagging half 0 already gives -1. A fruit of -1
    // is not allowed here.
    const std::vector<Sprite*>& pieces = piecesOf(fruit);
    int cuts = static_cast<int>(kFruits[fruit].cutPoints.size());
    for (int k = 0; k < cuts; ++k)
        if (pieces[k]->getTag() != kCut) return k;
    return -1;
}

// One stroke of the knife: it drops through piece k, then goes home.
void Burger::cut(int fruit, int k) {
    HoldTouchOFF(1.4f);
    hint->HideHint();
    Sprite* piece = piecesOf(fruit)[k];
    // Tagged before any animation runs, so nextCut() moves on to the following piece straight
    // away.
    piece->setTag(kCut);
    int z = kFruits[fruit].knifeZ == kAboveThePiece ? piece->getLocalZOrder() + 1 : kFruits[fruit].knifeZ;
    knife->setLocalZOrder(z);
    knife->setPosition(kFruits[fruit].cutPoints[k]);
    AudioEngine::instance().playEffect("knife cut.mp3");
    // Counted now but drawn when the stroke ends: the first cut makes the tag 2, and 0.7 seconds
    // later the callback loads picture 2.
    if (fruit == Tomato) tomatoCut->setTag(tomatoCut->getTag() + 1);
    // The stroke lasts 0.1 + 0.6 = 0.7 seconds. The cucumber, strawberry and banana animations
    // wait the same 0.7 before reacting, so a change here has to be made there too.
    knife->runAction(Sequence::create(DelayTime::create(0.1f), MoveBy::create(0.6f, {0, -100}),
                                      CallFunc::create([this, fruit] {
                                          if (fruit == Tomato)
                                              tomatoCut->setTexture(numbered("ME_FC_TomatoCutted", tomatoCut->getTag()));
                                          toolTouchEnd();
                                      })));
    // For the strawberry this is true at its only cut, k = 0.
    bool last = k == static_cast<int>(kFruits[fruit].cutPoints.size()) - 1;
    switch (fruit) {
    case Cucumber: cutCucumber(k, last); break;
    case Strawberry: cutStrawberry(); break;
    case Banana: cutBanana(k, last); break;
    default: cutTomato(k, last); break;
    }
}

// The slice vanishes and the cut picture grows by one slice (there is no
// picture 9: the ninth cut shows 10).
void Burger::cutCucumber(int k, bool last) {
    cucumberPieces[k]->runAction(Sequence::create(DelayTime::create(0.7f), ScaleTo::create(0, 0)));
    // Cuts k = 0 to 7 show pictures 1 to 8, and the last, k = 8, shows 10.
    int picture = last ? 10 : k + 1;
    cucumberCut->runAction(Sequence::create(DelayTime::create(0.7f), CallFunc::create([this, picture] {
                                                cucumberCut->setTexture(numbered("ME_FC_CucmberCutted", picture));
                                                cucumberCut->setOpacity(255);
                                                AddParticle(this, {608.87f, 382.8f}, false, true, 1000, true);
                                                AppriciationSound(this);
                                                // The knife's own callback makes this call at about
                                                // the same time; whichever comes second stops at the
                                                // knifeSelected test.
                                                toolTouchEnd();
                                            })));
    if (!last) return;
    HoldTouchOFF(3.5f);
    // The tenth slice has no cut point. It goes shortly after the ninth, and its action doubles as
    // the timer that starts fruitDone() 1.1 seconds after the cut.
    Sprite* end = cucumberPieces[9];
    end->setTag(kCut);
    end->runAction(Sequence::create(DelayTime::create(0.9f), ScaleTo::create(0.2f, 0),
                                    CallFunc::create([this] { fruitDone(Cucumber); })));
}

void Burger::cutStrawberry() {
    // Turns the halves upright from the 60 and -45 degrees they were laid at.
    for (Sprite* half : strawberryHalves)
        half->runAction(Sequence::create(DelayTime::create(0.7f), RotateTo::create(0.3f, 0)));
    HoldTouchOFF(3.5f);
    strawberryHalves[0]->runAction(
        Sequence::create(DelayTime::create(0.9f), CallFunc::create([this] { fruitDone(Strawberry); })));
}

void Burger::cutBanana(int k, bool last) {
    // The slide to the left varies a little so the pieces don't land in an even row: a random01()
    // of 0.5 gives 50 + 10 = 60.
    bananaPieces[k]->runAction(Sequence::create(DelayTime::create(0.7f),
                                                MoveBy::create(0.5f, {-(50 + 20 * random01()), 0})));
    if (!last) return;
    HoldTouchOFF(3.5f);
    Sprite* end = bananaPieces[3];
    end->setTag(kCut);
    end->runAction(Sequence::create(DelayTime::create(0.9f), MoveBy::create(0.2f, {-50, 0}),
                                    CallFunc::create([this] { fruitDone(Banana); })));
}

void Burger::cutTomato(int k, bool last) {
    // The part grows while the knife is still coming down (full size at 0.6 seconds, stroke over
    // at 0.7), then slides clear of the tomato.
    tomatoParts[k]->runAction(Sequence::create(DelayTime::create(0.4f), ScaleTo::create(0.2f, 1),
                                               MoveBy::create(0.5f, {-(50 + 50 * random01()), 0})));
    if (!last) return;
    // The whole-tomato picture disappears just as the fourth part starts to grow in its place.
    tomatoCut->runAction(Sequence::create(DelayTime::create(0.9f), FadeOut::create(0)));
    HoldTouchOFF(3.5f);
    Sprite* end = tomatoParts[3];
    end->setTag(kCut);
    end->runAction(Sequence::create(DelayTime::create(0.9f), ScaleTo::create(0.2f, 1), MoveBy::create(0.2f, {-50, 0}),
                                    CallFunc::create([this] { fruitDone(Tomato); })));
}

// --- Into the bowl --------------------------------------------------------

void Burger::fruitDone(int fruit) {
    ToolEntry(fruitBowl, bowlHome, 0);
    knife->setPosition(kParked);  // back home when the next fruit is chosen

    std::vector<Sprite*> flying;
    switch (fruit) {
    // The slices are at scale 0 by now, so the cucumber travels as its one cut picture.
    case Cucumber: flying = {cucumberCut}; break;
    case Strawberry: flying = strawberryHalves; break;
    case Banana: flying = bananaPieces; break;
    default: flying = tomatoParts; break;
    }
    for (Sprite* sprite : flying)
        sprite->runAction(Sequence::create(DelayTime::create(1.0f), MoveTo::create(kFruits[fruit].flyTime, bowlHome),
                                           FadeOut::create(0)));
    // The 1.4 seconds let the pieces arrive first: they wait 1.0 and fly for 0.3 or 0.4, then
    // vanish at the bowl as its own layer grows.
    bowlFruits[fruit]->runAction(Sequence::create(DelayTime::create(1.4f),
                                                  ScaleTo::create(kFruits[fruit].layerGrow, 1),
                                                  afterBowlLayerGrown(fruit)));
}

// A burst over the bowl, the bowl slides out and the next fruit is offered;
// after the tomato the bowl stays and goes to the mother.
FiniteTimeAction* Burger::afterBowlLayerGrown(int fruit) {
    // The callbacks below run long after this function has returned, so they must hold celebrate
    // and bowlLeaves by copy; capturing these locals by reference would leave them dangling.
    auto celebrate = [this](bool praise) {
        AddParticle(this, bowlHome, false, true, 1000, true);
        if (praise) AppriciationSound(this);
    };
    auto bowlLeaves = [this] { ToolExit(fruitBowl, bowlHome + Vec2{1000, 0}, 0); };
    switch (fruit) {
    case Cucumber:
        return Sequence::create(DelayTime::create(1.0f), CallFunc::create([=, this] {
                                    celebrate(false);
                                    bowlLeaves();
                                    // Hidden before offerPanelFruit(), which puts up the hand for
                                    // the next fruit.
                                    hint->HideHint();
                                    offerPanelFruit(2);
                                }));
    case Strawberry:
        return Sequence::create(CallFunc::create([=] { celebrate(true); }), DelayTime::create(1.0f),
                                CallFunc::create([=, this] {
                                    bowlLeaves();
                                    offerPanelFruit(3);
                                }));
    case Banana:
        return Sequence::create(DelayTime::create(1.0f), CallFunc::create([=, this] {
                                    bowlLeaves();
                                    celebrate(false);
                                    offerPanelFruit(4);
                                }));
    default:
        return Sequence::create(DelayTime::create(1.0f), CallFunc::create([=, this] {
                                    celebrate(true);
                                    // Dimmed here because no offerPanelFruit() call follows the
                                    // tomato to do it.
                                    panelFruits[3]->setOpacity(100);
                                }),
                                DelayTime::create(3.0f), CallFunc::create([this] {
                                    // Comes 4 seconds after the last layer has grown: 1 before the
                                    // burst and 3 after it.
                                    handBackTo<Mommy_Eating>([](Mommy_Eating& scene) { scene.showPanelItem(Mommy_Eating::FruitBowl); });
                                }));
    }
}

// Panel fruit n (1 to 4) may be chosen; the one before it is done.
void Burger::offerPanelFruit(int n) {
    // n counts from 1 and must be at least 2, as the fruit before it is dimmed too:
    // offerPanelFruit(3) dims the strawberry at index 1 and opens the banana at index 2.
    panelFruits[n - 2]->setOpacity(100);
    panelFruits[n - 1]->setOpacity(kOpenToTouch);
    hint->ShowTapHintHand(panelFruits[n - 1]->getPosition(), 0, 1.0f);
}
