#pragma once
// Asks whether to leave the level: Yes goes to the level map, No returns to
// the level, More shows more apps. The level keeps running underneath; the
// popup takes every touch.
#include <functional>

#include "game/toolkit/ActivityFrame.h"

namespace eng {
class LayerColor;
class Sprite;
}  // namespace eng

class ExitPopup : public ListenerLayer {
public:
    bool init() override;

private:
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void onTouchCancelled(eng::Touch* touch, eng::Event* event) override;
    // The button's answer runs after its 0.4 s press on the dimmer.
    void answerAfterPress(eng::Sprite* button, std::function<void()> answer);

    eng::LayerColor* dimmer = nullptr;
    eng::Sprite* board = nullptr;
    eng::Sprite* yesButton = nullptr;
    eng::Sprite* noButton = nullptr;
    eng::Sprite* moreButton = nullptr;
};
