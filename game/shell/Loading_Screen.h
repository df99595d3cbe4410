#pragma once
// Six seconds between two levels: a picture, a "loading" text and the
// idling mother beside a rectangle banner; then an interstitial and the
// next level. A level whose pictures and sounds have not arrived yet (the
// web page downloads them in the background) is waited for here, with a bar
// showing how much of them has come.
#include <functional>

#include "game/toolkit/ActivityFrame.h"

namespace eng {
class ProgressTimer;
class Sprite;
}  // namespace eng

class Loading_Screen : public GameLayer {
public:
    static eng::Scene* createScene() { return createSceneWith<Loading_Screen>(); }
    bool init() override;
    // The loading screen on the way to `level` (0: the level map; from the
    // title, the map or the start), shown only while its pack is on its way:
    // it goes on as soon as the pack is in.
    static eng::Scene* createSceneWaitingFor(int level);

private:
    void registerListeners();
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchCancelled(eng::Touch* /*touch*/, eng::Event* /*event*/) override {}
    void advanceToNextLevel();
    void waitForPack(int level, std::function<void()> then);
    void showPackBar();

    eng::Sprite* background = nullptr;
    eng::ProgressTimer* progressBar = nullptr;
    eng::ProgressTimer* packBar = nullptr;
    eng::EventListenerKeyboard* keyListener = nullptr;
    eng::EventListenerTouchOneByOne* touchListener = nullptr;
};
