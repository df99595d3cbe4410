#pragma once
// The level map: nine level pictures on a long landscape that the child
// drags sideways; a tap on a picture starts that level, the home button
// fades back to the title screen. Every level is open.
#include <array>
#include <optional>

#include "game/toolkit/ActivityFrame.h"

namespace eng {
class Sprite;
}

struct NudgeStep;

class LevelScreen : public HoldTimerLayer {
public:
    static eng::Scene* createScene() { return createSceneWith<LevelScreen>(); }
    bool init() override;

private:
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    // A drag taken away keeps the map where it was left.
    void letGoOfCancelledTouch() override;

    void addLevelPictures();
    void addDecorations();
    void panBackToLevelOne();
    void goHome();
    void startLevel(int level);
    // Keeps the map inside the landscape.
    void placeMap(eng::Vec2 position);
    std::optional<NudgeStep> dragTowards(const eng::Node* picture) const;

    eng::Layer* map = nullptr;
    eng::Sprite* landscape = nullptr;
    eng::Sprite* homeButton = nullptr;
    std::array<eng::Sprite*, 9> levelPictures{};
    eng::Vec2 touchStart;
};
