#pragma once
// The offer a locked play area shows: watch a video to unlock it, or close.
// The playroom notices the earned reward; this popup only asks for the video.
#include "game/toolkit/ActivityFrame.h"

namespace eng {
class Sprite;
}

class WatchAdPopup : public HoldTimerLayer {
public:
    bool init() override;

private:
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void close();
    void watch();

    eng::Sprite* board = nullptr;
    eng::Sprite* closeButton = nullptr;
    eng::Sprite* watchButton = nullptr;
};
