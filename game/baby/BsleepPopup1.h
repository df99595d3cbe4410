#pragma once
// Level 9's milk bottle: the child scoops milk powder from the box into the
// bottle three times while the bar above fills, then the cap goes on and
// the popup hands the bottle to the baby's room.
#include "game/toolkit/ActivityFrame.h"

namespace eng {
class ProgressTimer;
class Sprite;
}  // namespace eng
class HintAnimation;

class BsleepPopup1 : public ListenerLayer {
public:
    bool init() override;

private:
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

    void addProgressBar();
    void addPowderBox();
    void addMilkBottle();
    void addSpoon();
    void scoopPowder();
    void pourIntoBottle();
    void closeTheBottle();

    HintAnimation* hint = nullptr;
    // Also the popup's timer: touches wait while it runs an action.
    eng::Sprite* background = nullptr;
    eng::Sprite* progressJar = nullptr;
    eng::ProgressTimer* progressBar = nullptr;
    eng::Sprite* powderBox = nullptr;
    eng::Sprite* milkBottle = nullptr;
    eng::Sprite* bottleCap = nullptr;
    eng::Sprite* spoon = nullptr;
    eng::Vec2 spoonHome{918, 403};
    // The powder on the spoon: shown while it is full; its tag counts the
    // scoops poured, from 1.
    eng::Sprite* spoonPowder = nullptr;
    // 1 while the spoon is dragged.
    int spoonSelected = 0;
};
