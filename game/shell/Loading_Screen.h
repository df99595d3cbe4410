#pragma once
// Six seconds between two levels: a picture, a "loading" text and the
// idling mother beside a rectangle banner; then an interstitial and the
// next level.
#include "game/toolkit/ActivityFrame.h"

namespace eng {
class ProgressTimer;
class Sprite;
}  // namespace eng

class Loading_Screen : public GameLayer {
public:
    static eng::Scene* createScene() { return createSceneWith<Loading_Screen>(); }
    bool init() override;

private:
    void registerListeners();
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchCancelled(eng::Touch* /*touch*/, eng::Event* /*event*/) override {}
    void advanceToNextLevel();

    eng::Sprite* background = nullptr;
    eng::ProgressTimer* progressBar = nullptr;
    eng::EventListenerKeyboard* keyListener = nullptr;
    eng::EventListenerTouchOneByOne* touchListener = nullptr;
};
