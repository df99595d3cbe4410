/*
 * Plays a meal of three wishes in a fixed order: sandwich, fruit bowl, juice. `ShowThinkingPopup`
 * shows a wish and opens its making popup, `showPanelItem` closes that popup and brings the dish
 * in, and dragging the dish to the mouth starts an eating step that ends with the next wish or
 * with the end of the level. The dish on the panel stays put while a copy follows the finger, and
 * `selected` holds the index of the dish in hand or being eaten, -1 for none. A tag on the dish
 * marks it as eaten.
 */
#include "game/mother/Mommy_Eating.h"

#include <string>
#include <tuple>

#include "engine/actions/Actions.h"
#include "engine/core/Sprite.h"
#include "engine/services/Random.h"
#include "engine/widgets/ParticleSystem.h"
#include "engine/widgets/ProgressTimer.h"
#include "game/mother/Burger.h"
#include "game/mother/JuicePopup.h"
#include "game/mother/Sandwitch_Popup.h"
#include "game/shell/Globals.h"
#include "game/shell/SettingPanel.h"
#include "game/toolkit/Helpers.h"
#include "game/toolkit/HintAnimation.h"
#include "game/toolkit/NodeMarks.h"
#include "game/toolkit/Nudge.h"

using namespace eng;

namespace {

// What each wish shows and opens; index 0 sandwich, 1 fruit bowl, 2 juice.
struct WishRow {
    const char* dish;     // on the serving spot
    const char* copy;     // what the child drags
    float plateDrop;      // the plate under the dish sits this much lower
    const char* thought;  // the picture in the thought bubble
    float popupY;         // where the making popup sits
    // Called when the wish is due, so a popup is not built before it is needed.
    Layer* (*makePopup)();
};

// The row number is also the index into `servingDishes`, `foodCopies` and `servingPositions`, and
// the code tests for 1 and 2 by number, so the rows cannot change places.
const WishRow kWishes[3] = {
    {"ME_FinalPanelItem1.png", "ME_FinalPanelItem1.png", 0, "ME_ThinkingPopup1.png", 0,
     [] { return static_cast<Layer*>(createLayer<Sandwitch_Popup>()); }},
    {"ME_ThinkingPopup2.png", "ME_FC_Bowl1.png", -30, "ME_ThinkingPopup2.png", 0,
     [] { return static_cast<Layer*>(createLayer<Burger>()); }},
    {"ME_Juice_glaas.png", "ME_Juice_glaas.png", -50, "ME_Juice_glaas.png", -50,
     [] { return static_cast<Layer*>(createLayer<JuicePopup>()); }},
};

// Set on the dish in the panel, not on its copy; the take, the move, the hint and the nudge all
// check it.
constexpr int kEatenTag = 1;
const Vec2 kParked{100000, 100000};

std::string juicePicture(int juice) { return numbered("ME_Juice_GlassJuice", juice); }

}  // namespace

bool Mommy_Eating::init() {
    if (!Layer::init()) return false;
    std::tie(settingPanel, hint) = addLevelOverlays(this, 20);

    background = createSprite(this, "ME_bg.png", {650, 384});
    holdTimer = background;
    WaterBubble(this, {650, 0}, 0);
    chair = createSprite(this, "ME_chair.png", {650, 226});
    addMother();

    // Comes before the first wish, because it also adds the thought bubble that the wish is shown
    // in.
    buildFoodPanel();
    ShowThinkingPopup(0);
    selected = -1;
    scheduleTouchRegister(2.0f);
    // A dish still to eat.
    Nudge::addTo(this, [this] { return tapOnFirstReady(this, servingDishes, [](const Node* dish) { return dish->getTag() != kEatenTag; }); });
    return true;
}

void Mommy_Eating::addMother() {
    mother = createSprite(this, "MB_Character1.png", {638, 266});
    Sprite* eyes = createSprite(mother, "MB_EB.png", {170, 429});
    // Chosen once for the level: a random value of 0.5 gives 3.5 s between blinks.
    float openFor = 2.0f + 3.0f * Random::shared().uniform();
    eyes->runAction(RepeatForever::create(
        Sequence::create(Show::create(), DelayTime::create(0.2f), Hide::create(), DelayTime::create(openFor))));
}

void Mommy_Eating::buildFoodPanel() {
    for (int i = 0; i < 3; ++i) {
        // Waits 1000 to the right of its place until `showPanelItem` brings it in.
        servingDishes[i] = createSprite(this, kWishes[i].dish, servingPositions[i] + Vec2{1000, 0}, 5);
        Vec2 centre = centreOf(servingDishes[i]);
        createSprite(servingDishes[i], "MB_plate.png", {centre.x + 50, centre.y + kWishes[i].plateDrop}, -5);
        foodCopies[i] = createSprite(this, kWishes[i].copy, kParked, 10);
    }
    Sprite* bowlCopy = foodCopies[1];
    // The pieces are separate sprites so that `eatFruitBowl` can shrink them one at a time.
    for (int k = 0; k < 4; ++k)
        bowlFruits[k] = createSprite(bowlCopy, numbered("ME_FC_BowlFruit", k + 1), centreOf(bowlCopy));
    bowlCopy->setScale(0.8f);

    // The two low bits give 0 to 3, so the result is 1 to 4: a raw 6 gives 2 + 1 = 3. It has to be
    // chosen before the two calls below, which both read it.
    WhichJuice = static_cast<int>(Random::shared().raw() & 3) + 1;
    addJuiceLevel(servingDishes[2], dishJuiceLevel, dishStraw);
    addJuiceLevel(foodCopies[2], copyJuiceLevel, copyStraw);
    createSprite(bowlCopy, "ME_FC_Bowl2.png", centreOf(bowlCopy));  // the bowl's front, over the fruit
    addThoughtBubble();
}

// The wished juice fills the glass from the bottom, so drinking lowers it
// from the top.
void Mommy_Eating::addJuiceLevel(Sprite* glass, ProgressTimer*& level, Sprite*& straw) {
    // Starts full at 100 and lies behind the glass at depth -1. The dish and its copy each get
    // their own bar, and drinking lowers the copy's.
    level = addBar(glass, juicePicture(WhichJuice), centreOf(glass), BarGrowth::FromBottom, 100, -1);
    // Keeps the juice number with the bar, where `ShowThinkingPopup` reads it back to show the
    // same juice as in the dish.
    level->setTag(WhichJuice);
    straw = createSprite(glass, "ME_Juicestorw.png", {6, 107});
}

void Mommy_Eating::addThoughtBubble() {
    thoughtBubble.addTo(this, {730, 406}, "ME_ThinkingPopup1.png");
}

// --- Wishes and popups ----------------------------------------------------

void Mommy_Eating::ShowThinkingPopup(int wish) {
    thoughtBubble.showWish(kWishes[wish].thought, true, {0.5f, 2.0f, 0.5f}, [this, wish] { openWishPopup(wish); });
    // The juice picture is a bare glass, so the drink and the straw are laid on it as children.
    if (wish == 2) {
        createSprite(thoughtBubble.picture(), juicePicture(dishJuiceLevel->getTag()), {30, 57});
        createSprite(thoughtBubble.picture(), "ME_Juicestorw.png", {6, 107});
    }
}

void Mommy_Eating::openWishPopup(int wish) {
    Layer* popup = kWishes[wish].makePopup();
    if (!popup) return;
    popup->setPositionY(kWishes[wish].popupY);
    // The tag is how `showPanelItem` finds the popup again; no pointer to it is kept.
    addChild(popup, 0, kPopupTag);
    popup->setScale(0);
    PopupOpen(popup, {0, 0}, 0);
}

void Mommy_Eating::showPanelItem(int i) {
    // A late second hand-back finds no popup left to close.
    if (Node* popup = getChildByTag(kPopupTag)) PopupClose(popup, {0, 0}, 0);
    // The dish waits 1 s so that the popup can close first.
    holdThen(1.0f, [this, i] {
        ToolEntry(servingDishes[i], servingPositions[i], 0);
        hint->ShowTapHintHand(servingPositions[i], 0, 1.0f);
    });
}

// --- Touches --------------------------------------------------------------

bool Mommy_Eating::onTouchBegan(Touch* touch, Event*) {
    touchLocation = touchInLayer(touch);
    // The touch is still claimed, but no dish is taken. With `selected` at -1 its later moves and
    // its end then do nothing.
    if (isHeld()) return true;
    for (int i = 0; i < 3; ++i) {
        if (canTakeDish(i)) {
            takeDish(i);
            break;
        }
    }
    return true;
}

// A dish already in hand has opacity 0 and an eaten one has its tag, so neither can be taken from
// the place where it stood.
bool Mommy_Eating::canTakeDish(int i) const {
    const Sprite* dish = servingDishes[i];
    return dish->getBoundingBox().containsPoint(touchLocation) && dish->getScaleX() > 0 && !isLeaving(dish) &&
           dish->getTag() != kEatenTag && dish->getOpacity() == 255;
}

void Mommy_Eating::takeDish(int i) {
    TapSound();
    hint->stopAllActions();
    hint->HideHint();
    hint->ShowArrowHint({644, 387}, 0, 0, 0);  // bouncing down towards the mouth
    setDishShown(i, false);
    selected = i;
    // The copy rides 100 above the finger so that the hand does not cover it: a touch at (1050,
    // 90) puts it at (1050, 190).
    foodCopies[i]->setPosition(touchLocation + Vec2{0, 100});
}

// The juice dish carries its juice and straw, which come and go with it.
void Mommy_Eating::setDishShown(int i, bool shown) {
    uint8_t seen = shown ? 255 : 0;
    if (i == 2) {
        dishStraw->setOpacity(seen);
        dishJuiceLevel->setOpacity(seen);
    }
    servingDishes[i]->setOpacity(seen);
}

void Mommy_Eating::onTouchMoved(Touch* touch, Event*) {
    if (selected == -1) return;
    touchLocation = touchInLayer(touch);
    foodCopies[selected]->setPosition(touchLocation + Vec2{0, 100});
    // The tag keeps further move events at the mouth from starting the same meal again.
    if (!reachedMouth(selected) || servingDishes[selected]->getTag() == kEatenTag) return;

    // Lifting the finger now must not send the food back.
    HoldTouchOFF(3.0f);
    hint->HideHint();
    // Branches off before the crumbs and the chewing sound; `drinkJuice` plays its own sound and
    // sets the eaten tag itself.
    if (selected == 2) {
        drinkJuice();
        return;
    }
    ParticleSystem* crumbs = ParticleSystemQuad::create("EatingParticle.plist");
    crumbs->setPosition(644, 352);
    addChild(crumbs, 100);
    PlaySound("eating.mp3");
    servingDishes[selected]->setTag(kEatenTag);
    foodCopies[selected]->setPosition(641.43f, 348.06f);
    if (selected == 1)
        eatFruitBowl();
    else
        eatSandwich();
}

bool Mommy_Eating::reachedMouth(int i) const {
    // A sandwich or fruit bowl must cover the mouth; the glass need only touch
    // the area around it.
    // The food's picture on the arrow is at the mouth too.
    Rect food = foodCopies[i]->getBoundingBox();
    if (hint->isOnArrow(foodCopies[i])) return true;
    // The glass counts once its box meets the area from 647 to 747 across and 354 to 454 up; the
    // others must have the single point inside their box.
    return i == 2 ? food.intersectsRect(Rect{647, 354, 100, 100}) : food.containsPoint(Vec2{661.43f, 348.06f});
}

void Mommy_Eating::onTouchEnded(Touch* touch, Event* event) {
    ListenerLayer::onTouchEnded(touch, event);
    toolTouchEnd();
}

// Returns a dish that did not reach the mouth. With nothing selected it does nothing, so a plain
// tap is harmless.
void Mommy_Eating::toolTouchEnd() {
    if (selected == -1) return;
    int i = selected;
    hint->HideHint();
    // Builds a new sequence for each call, since one action object cannot run on several nodes at
    // once. The 0.11 s is just longer than the copy's flight of 0.1 s, so the dish appears as the
    // copy vanishes.
    auto reappear = [] { return Sequence::create(DelayTime::create(0.11f), FadeTo::create(0, 255)); };
    servingDishes[i]->runAction(reappear());
    if (i == 2) {
        dishStraw->runAction(reappear());
        dishJuiceLevel->runAction(reappear());
    }
    foodCopies[i]->runAction(Sequence::create(MoveTo::create(0.1f, servingPositions[i]), Place::create(kParked),
                                              CallFunc::create([this] {
                                                  scheduleOnce([this](float) { ShowHint(); }, 0.4f, "ShowHint");
                                              })));
    // Cleared at once, while the flight still runs, so another dish can be taken straight away.
    selected = -1;
}

void Mommy_Eating::ShowHint() {
    for (Sprite* dish : servingDishes) {
        // Only a dish on screen: one still coming in is shown by a nudge later.
        if (dish->getScaleX() > 0 && dish->getOpacity() == 255 && dish->getTag() != kEatenTag && tapOn(this, dish)) {
            hint->ShowTapHintHand(dish->getPosition(), 0, 0);
            return;
        }
    }
}

// --- Eating ---------------------------------------------------------------

// The sandwich shrinks into the mouth; 2.7 s later the fruit wish.
void Mommy_Eating::eatSandwich() {
    // The copy is parked at scale 0 before it grows back to full size, so the growing is not seen.
    // `selected` is freed at 2.7 s, within the 3 s for which touches are held off.
    foodCopies[0]->runAction(Sequence::create(
        ScaleTo::create(1.5f, 0), Place::create(kParked), CallFunc::create([this] {
            ToolExit(servingDishes[0], kParked, 0);
            AddParticle(this, {661, 348}, false, true, 1000, true);
            AppriciationSound(this);
        }),
        ScaleTo::create(0.2f, 1.0f), DelayTime::create(1.0f), CallFunc::create([this] {
            ShowThinkingPopup(1);
            selected = -1;
        })));
}

// The fruit disappears piece by piece; 2.0 s later the juice wish.
void Mommy_Eating::eatFruitBowl() {
    Sprite* copy = foodCopies[1];
    // 70 lower than the spot set in `onTouchMoved`, and 20 further right.
    copy->setPosition(661.43f, 278.06f);
    // The pieces start 0.1 s apart: the first is gone at 1.1 s and the fourth at 0.4 + 1.0 = 1.4
    // s, while the bowl is already sliding away from 1.0 s on.
    for (int k = 0; k < 4; ++k)
        bowlFruits[k]->runAction(Sequence::create(DelayTime::create(0.1f * (k + 1)), ScaleTo::create(1.0f, 0)));
    background->runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([this, copy] {
                                               ToolExit(servingDishes[1], {2050, 190}, 0);
                                               copy->runAction(EaseBackIn::create(MoveBy::create(0.5f, {1000, 0})));
                                               AppriciationSound(this);
                                               AddParticle(this, {661, 348}, false, true, 1000, true);
                                           }),
                                           DelayTime::create(1.0f), CallFunc::create([this] {
                                               ShowThinkingPopup(2);
                                               selected = -1;
                                           })));
}

// The glass empties through the straw; 3.0 s later the level is done.
void Mommy_Eating::drinkJuice() {
    Sprite* copy = foodCopies[2];
    PlaySound("drink.mp3");
    // Set first, so a further move event cannot start the drink again.
    servingDishes[2]->setTag(kEatenTag);
    copy->setPosition(681.43f, 238.06f);
    // Runs for the same 3 s as the wait below, so the glass is half empty at 1.5 s and leaves just
    // as it runs dry.
    copyJuiceLevel->runAction(ProgressTo::create(3.0f, 0));
    copy->runAction(Sequence::create(DelayTime::create(3.0f), CallFunc::create([this, copy] {
                                         ToolExit(servingDishes[2], {2050, 190}, 0);
                                         copy->runAction(EaseBackIn::create(MoveBy::create(0.5f, {1000, 0})));
                                         selected = -1;
                                         AddParticle(this, {661, 348}, false, true, 1000, false);
                                         AppriciationSound(this);
                                         // Juice is the last wish, so the chain ends here with the
                                         // panel in place of another `ShowThinkingPopup`.
                                         settingPanel->OpenSettingPanel();
                                     })));
}
