/*
 * Runs the sandwich popup as a chain in which each finished step unlocks the next. The first
 * button sends in the knife, dragging it over the bread raises the cheese's opacity, and the full
 * cheese lights the second button. Buttons two to five each drop an ingredient and light their
 * successor, and the last also drops the top slice and leads to the hand-back. The sprites
 * themselves hold much of the state: a button's opacity says whether it can be used and the
 * cheese's says whether spreading is over, while currentStep tells a knife drag from a button tap.
 */
#include "game/mother/Sandwitch_Popup.h"

#include <string>

#include "engine/actions/Actions.h"
#include "engine/core/Sprite.h"
#include "engine/services/Random.h"
#include "game/mother/Mommy_Eating.h"
#include "game/toolkit/Helpers.h"
#include "game/toolkit/HintAnimation.h"
#include "game/toolkit/Nudge.h"

using namespace eng;

namespace {

// The arrow points down at the bread.
const Vec2 kBreadArrow{644.28f, 469.2f};

constexpr int kKnifeStep = 6;

// Where each ingredient lands on the bread.
const Vec2 kCucumberSpots[4] = {{611, 421}, {680.85f, 453.52f}, {636.85f, 384}, {717, 411}};
const Vec2 kOliveSpots[4] = {{639.72f, 425.93f}, {703.7f, 427.13f}, {619.15f, 382.8f}, {676.28f, 386.4f}};
const Vec2 kTomatoSpots[6] = {{603.16f, 418.74f}, {659.14f, 448.69f}, {719.69f, 429.53f},
                              {662.57f, 403.17f}, {630.58f, 369.62f}, {713.98f, 388.79f}};
const Vec2 kSpinachSpots[2] = {{623, 443}, {715.12f, 411.56f}};

// N is deduced from both the sprite array and the spot table, so a table whose length differs from
// its array does not compile.
template <size_t N>
void placeHidden(Node* parent, std::array<Sprite*, N>& sprites, const char* file, const Vec2 (&spots)[N], int z) {
    for (size_t k = 0; k < N; ++k) {
        sprites[k] = createSprite(parent, file, spots[k], z);
        sprites[k]->setOpacity(0);
    }
}

// Raised by 200, it falls into place while fading in.
void dropIn(Node* node, float delay = 0) {
    // The lift equals the relative fall below, so the node ends exactly where it was placed.
    // Change both numbers together.
    node->setPositionY(node->getPositionY() + 200);
    node->runAction(Sequence::create(DelayTime::create(delay), Spawn::create(FadeIn::create(0.5f),
                                                                             MoveBy::create(0.5f, {0, -200}))));
}

template <size_t N>
void dropAll(const std::array<Sprite*, N>& sprites) {
    for (Sprite* s : sprites) dropIn(s);
}

}  // namespace

bool Sandwitch_Popup::init() {
    if (!Layer::init()) return false;
    addDimBackdrop(this, 150);
    popupBoard = createSprite(this, "ME_Popup.png", {655, 418});
    hint = createLayer<HintAnimation>();
    addChild(hint, 20);

    bottomBread = createSprite(this, "ME_Bread1.png", {664.85f, 395.98f});
    topBread = createSprite(this, "ME_Bread2.png", {664.85f, 435.98f}, 4);
    topBread->setOpacity(0);
    tray = createSprite(this, "ME_panal.png", {654.57f, 90.48f});
    tray->setScaleX(1.1f);
    for (int i = 0; i < 5; ++i) {
        // Each button stands 115 to the right of the one before, giving x = 420, 535, 650, 765 and
        // 880.
        Vec2 spot = i == 0 ? Vec2{420, 90.48f} : Vec2{buttons[i - 1]->getPositionX() + 115, 90};
        buttons[i] = createSprite(this, numbered("ME_PanelItem", i + 1), spot);
        buttons[i]->setOpacity(i == 0 ? 255 : 150);
    }
    addIngredients();
    // The knife waits 1000 to the right of its home, and bringKnife() tells from its x whether it
    // still has to come in.
    knife = createSprite(this, "ME_knife.png", knifeHome + Vec2{1000, 0});
    createSprite(knife, "ME_cheese-on-knif.png", {54.79f, 126.33f});

    hint->ShowTapHintHand(buttons[0]->getPosition(), 0, 1.0f);
    scheduleTouchRegister(2.0f);
    // The next thing to put on the bread, else the knife.
    Nudge::addTo(this, [this]() -> std::optional<NudgeStep> {
        if (std::optional<NudgeStep> button = tapOnFirstReady(this, buttons)) return button;
        return knife->getPosition() == knifeHome && isReady(this, knife) ? tapOn(this, knife) : std::nullopt;
    });
    return true;
}

// The z orders stack the filling whatever the creation order: cucumbers at 1, olives and spinach
// at 2, tomatoes at 3, all below the top slice at 4.
void Sandwitch_Popup::addIngredients() {
    cheese = createSprite(this, "ME_cheese.png", {663, 411});
    cheese->setOpacity(0);
    placeHidden(this, cucumbers, "ME_cucumber.png", kCucumberSpots, 1);
    placeHidden(this, olives, "ME_olive.png", kOliveSpots, 2);
    placeHidden(this, tomatoes, "ME_tomemto.png", kTomatoSpots, 3);
    for (Sprite* tomato : tomatoes) tomato->setScale(0.4f + 0.2f * Random::shared().uniform());
    placeHidden(this, spinach, "ME_palak.png", kSpinachSpots, 2);
}

// --- Touches --------------------------------------------------------------

bool Sandwitch_Popup::onTouchBegan(Touch* touch, Event*) {
    touchLocation = touchInLayer(touch);
    // Each button answers to the state before this tap, so a button made
    // active by this very tap waits for the next one.
    std::array<bool, 5> wasActive{};
    for (int i = 0; i < 5; ++i) wasActive[i] = buttons[i]->getOpacity() == 255;
    for (int i = 1; i <= 5; ++i) {
        if (wasActive[i - 1] && buttons[i - 1]->getBoundingBox().containsPoint(touchLocation)) useButton(i);
    }
    // The knife spreads the cheese once; it cannot be taken on its way out.
    if (knife->getBoundingBox().containsPoint(touchLocation) && cheese->getOpacity() != 255 && !isLeaving(knife))
        takeKnife();
    return true;
}

void Sandwitch_Popup::useButton(int i) {
    currentStep = i;
    hint->HideHint();
    TapButtonSound();
    // The first button returns early because its step ends in finishCheese(), which has its own
    // burst. It stays active until then, so it can be tapped again.
    if (i == 1) {
        bringKnife();
        return;
    }
    addIngredient(i);
    celebrateAndHandBack(i);
}

void Sandwitch_Popup::bringKnife() {
    // A repeated tap with the knife at its home x must not start the entry again.
    if (knife->getPositionX() == knifeHome.x) return;
    ToolEntry(knife, knifeHome, 0);
    hint->ShowTapHintHand(knifeHome, 0, 1.0f);
}

// Buttons 2 to 5: cucumbers, olives, spinach, tomatoes; each hands on to the
// next button, and the tomatoes close the sandwich.
void Sandwitch_Popup::addIngredient(int i) {
    switch (i) {
    case 2: dropAll(cucumbers); break;
    case 3: dropAll(olives); break;
    case 4: dropAll(spinach); break;
    case 5: dropAll(tomatoes); break;
    default: return;
    }
    // i counts from 1 and the array from 0, so buttons[i - 1] is the tapped button and buttons[i]
    // the next: i = 2 dims buttons[1] and lights buttons[2].
    buttons[i - 1]->setOpacity(150);
    if (i < 5) {
        buttons[i]->setOpacity(255);
        hint->ShowTapHintHand(buttons[i]->getPosition(), 0, 1.0f);
    } else {
        closeWithTopBread();
    }
    AppriciationSound(this);
}

// The 0.8 s delay lets the tomatoes finish their 0.5 s fall first; the slice lands 1.3 s after the
// tap.
void Sandwitch_Popup::closeWithTopBread() { dropIn(topBread, 0.8f); }

// A burst over the sandwich; after the last button the sandwich goes to the
// mother 6 s after the tap.
void Sandwitch_Popup::celebrateAndHandBack(int i) {
    // A quick next tap cancels the previous button's pending burst and check, so only the latest
    // sequence runs.
    popupBoard->stopAllActions();
    popupBoard->runAction(Sequence::create(
        DelayTime::create(i == 5 ? 1.0f : 0.5f), CallFunc::create([this] {
            AddParticle(this, cheese->getPosition(), false, true, 1000, true);
            AppriciationSound(this);
        }),
        DelayTime::create(5.0f), CallFunc::create([this] {
            // Buttons 2 to 4 reach this call too, after 5.5 s, and the test keeps them from
            // closing the popup.
            if (currentStep == 5) handBackTo<Mommy_Eating>([](Mommy_Eating& scene) { scene.showPanelItem(Mommy_Eating::Sandwich); });
        })));
}

void Sandwitch_Popup::takeKnife() {
    currentStep = kKnifeStep;
    TapButtonSound();
    hint->HideHint();
    hint->ShowArrowHint(kBreadArrow, 0, 0, 0);
}

void Sandwitch_Popup::onTouchMoved(Touch* touch, Event*) {
    if (currentStep != kKnifeStep) return;
    touchLocation = touchInLayer(touch);
    knife->setPosition(touchLocation);
    spreadCheese();
}

// Every move event with the knife over the cheese shows a little more of it.
void Sandwitch_Popup::spreadCheese() {
    const bool onBread = knife->getBoundingBox().intersectsRect(cheese->getBoundingBox()) ||
                         hint->isOnArrowAt(knife, kBreadArrow);
    if (!onBread || cheese->getOpacity() == 255) return;
    hint->HideHint();
    // Progress counts move events, not distance, and survives letting go. From 0, the 230th event
    // passes 229 and finishes the cheese.
    cheese->setOpacity(cheese->getOpacity() + 1);
    if (popupBoard->getNumberOfRunningActions() == 0) {
        popupBoard->runAction(DelayTime::create(1.26f));
        PlaySound("butter apply .mp3");
    }
    if (cheese->getOpacity() > 229) finishCheese();
}

void Sandwitch_Popup::finishCheese() {
    // Leaving the knife step first makes the rest of this drag do nothing, and onTouchEnded() then
    // does not pull the departing knife back home.
    currentStep = 0;
    ToolExit(knife, {100000, 100000}, 0);
    buttons[0]->setOpacity(150);
    buttons[1]->setOpacity(255);
    hint->ShowTapHintHand(buttons[1]->getPosition(), 0, 0);
    cheese->setOpacity(255);
    AddParticle(this, cheese->getPosition(), false, true, 1000, true);
    AppriciationSound(this);
}

void Sandwitch_Popup::onTouchEnded(Touch* touch, Event* event) {
    ListenerLayer::onTouchEnded(touch, event);
    if (currentStep != kKnifeStep) return;
    currentStep = 0;
    // The knife must return to exactly knifeHome, since the nudge in init() and bringKnife()
    // compare positions for equality.
    knife->runAction(MoveTo::create(0.1f, knifeHome));
    hint->HideHint();
    hint->ShowTapHintHand(knifeHome, 0, 1.0f);
}
