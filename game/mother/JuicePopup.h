#pragma once
// Level 1's juice: the child taps the fruit the mother wished for, drags the
// blender onto the jug to blend it, drags the ice bowl onto the glass to drop
// in an ice cube, and drags the jug onto the glass to pour. Four seconds
// after the pour starts the popup hands the juice back to the mother's scene.
#include <array>

#include "game/toolkit/ActivityFrame.h"

namespace eng {
class ParticleSystem;
class ProgressTimer;
class Sprite;
}  // namespace eng
class HintAnimation;

class JuicePopup : public ListenerLayer {
public:
    bool init() override;

private:
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

    void addJug();
    void addGlass();
    void addIceBowl();
    void chooseFruit(int i);
    void takeTool();
    void moveBlender();
    void startBlending();
    void moveIceBowl();
    void dropIce();
    void moveJug();
    void tiltJug();
    void startPouring();
    void handBack();

    eng::Sprite* background = nullptr;
    HintAnimation* hint = nullptr;
    // Only the button at opacity 255 (the wished fruit) reacts.
    std::array<eng::Sprite*, 4> fruitButtons{};
    eng::Sprite* jug = nullptr;
    eng::Sprite* fruitPiece = nullptr;
    eng::ProgressTimer* jugJuice = nullptr;
    eng::Sprite* jugWater = nullptr;
    eng::ParticleSystem* pourStream = nullptr;
    eng::Sprite* glass = nullptr;
    eng::ProgressTimer* glassJuice = nullptr;
    eng::Sprite* glassStraw = nullptr;
    eng::Sprite* glassIce = nullptr;
    eng::Sprite* iceBowl = nullptr;
    eng::Sprite* iceBowlFront = nullptr;
    std::array<eng::Sprite*, 5> iceCubes{};
    eng::Sprite* blender = nullptr;
    eng::Vec2 blenderHome{788.82f, 337.74f};
    // The looping blending or pouring sound.
    unsigned int loopSound = 0;
    // 0 none, 1 blender dragged, 2 ice bowl dragged, 3 jug dragged.
    int currentStep = 0;
};
