#pragma once
// Level 1's sandwich: on a slice of bread the child spreads cheese with a
// knife, then taps the cucumber, olive, spinach and tomato buttons in turn,
// and the top slice closes the sandwich. Six seconds after the last button
// the popup hands the sandwich back to the mother's scene.
#include <array>

#include "game/toolkit/ActivityFrame.h"

namespace eng {
class Sprite;
}
class HintAnimation;

class Sandwitch_Popup : public ListenerLayer {
public:
    bool init() override;

private:
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

    void addIngredients();
    void useButton(int i);
    void bringKnife();
    void addIngredient(int i);
    void closeWithTopBread();
    void celebrateAndHandBack(int i);
    void takeKnife();
    void spreadCheese();
    void finishCheese();

    // Also the popup's timer (the spreading sound, the celebration).
    eng::Sprite* popupBoard = nullptr;
    HintAnimation* hint = nullptr;
    eng::Sprite* bottomBread = nullptr;
    eng::Sprite* topBread = nullptr;
    eng::Sprite* tray = nullptr;
    // The button at opacity 255 is the active one.
    std::array<eng::Sprite*, 5> buttons{};
    eng::Sprite* cheese = nullptr;
    std::array<eng::Sprite*, 4> cucumbers{};
    std::array<eng::Sprite*, 4> olives{};
    std::array<eng::Sprite*, 6> tomatoes{};
    std::array<eng::Sprite*, 2> spinach{};
    eng::Sprite* knife = nullptr;
    eng::Vec2 knifeHome{791.67f, 361.24f};
    // 0 none, 1 to 5 the button last used, 6 while the knife is dragged.
    int currentStep = 0;
};
