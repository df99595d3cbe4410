#pragma once
// Level 1: the mother sits at her table and wishes, in a thought bubble, for
// a sandwich, a fruit bowl and a juice in turn. Each wish opens a popup where
// the child makes the food; the food slides onto the serving spot at the
// right, the child drags it to the mother's mouth and she eats or drinks it.
// After the juice the level-complete panel opens.
#include <array>

#include "game/toolkit/ActivityFrame.h"
#include "game/toolkit/ThoughtBubble.h"

namespace eng {
class ProgressTimer;
class Sprite;
}  // namespace eng
class HintAnimation;
class SettingPanel;

class Mommy_Eating : public ListenerLayer {
public:
    static eng::Scene* createScene() { return createSceneWith<Mommy_Eating>(); }
    bool init() override;

    // The three wishes, in their order; each popup hands its own back.
    enum Wish { Sandwich = 0, FruitBowl = 1, Juice = 2 };

    // The bubble shows the wish for 3 s, then its popup opens.
    void ShowThinkingPopup(int wish);
    // A popup's food is ready: the popup closes and the dish slides onto
    // the serving spot.
    void showPanelItem(int i);
    // The tapping hand on the dish still waiting on the serving spot.
    void ShowHint();
    // The dragged food was let go before it reached the mouth.
    void toolTouchEnd();

private:
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

    void addMother();
    void buildFoodPanel();
    void addJuiceLevel(eng::Sprite* glass, eng::ProgressTimer*& level, eng::Sprite*& straw);
    void addThoughtBubble();
    void openWishPopup(int wish);

    bool canTakeDish(int i) const;
    void takeDish(int i);
    void setDishShown(int i, bool shown);
    bool reachedMouth(int i) const;
    void eatSandwich();
    void eatFruitBowl();
    void drinkJuice();

    SettingPanel* settingPanel = nullptr;
    HintAnimation* hint = nullptr;
    // Also the hold timer.
    eng::Sprite* background = nullptr;
    eng::Sprite* chair = nullptr;
    eng::Sprite* mother = nullptr;
    ThoughtBubble thoughtBubble;
    // 0 sandwich, 1 fruit bowl, 2 juice.
    std::array<eng::Sprite*, 3> servingDishes{};
    std::array<eng::Sprite*, 3> foodCopies{};
    std::array<eng::Vec2, 3> servingPositions{{{1050, 190}, {1050, 190}, {1050, 190}}};
    std::array<eng::Sprite*, 4> bowlFruits{};
    eng::ProgressTimer* dishJuiceLevel = nullptr;
    eng::ProgressTimer* copyJuiceLevel = nullptr;
    eng::Sprite* dishStraw = nullptr;
    eng::Sprite* copyStraw = nullptr;
    // The dish being dragged, -1 for none.
    int selected = -1;
};
