#pragma once
// The title screen: the game's title over the sea, the mother and the baby
// idling, Play (to the level map), the sound switch and the rate button.
// The share button lies far above the screen, out of sight and reach.
#include "game/toolkit/ActivityFrame.h"

namespace eng {
class Sprite;
}

class MainScreen : public HoldTimerLayer {
public:
    static eng::Scene* createScene() { return createSceneWith<MainScreen>(); }
    bool init() override;

private:
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void startPlay();
    void switchSound();
    void share();

    eng::Sprite* background = nullptr;
    eng::Sprite* title = nullptr;
    eng::Sprite* playButton = nullptr;
    eng::Sprite* soundButton = nullptr;
    eng::Sprite* shareButton = nullptr;
    eng::Sprite* rateButton = nullptr;
};
