#pragma once
// Level 7's drink: the child pours one of five flavours into the bowl of
// milk, stirs with the spoon until the flavour's colour spreads, drops in a
// leaf and spoons the drink into the feeding bottle. Then the popup hands
// the flavour back to the feeding scene.
#include <array>

#include "engine/core/Types.h"
#include "game/toolkit/ActivityFrame.h"

namespace eng {
class ParticleSystem;
class Sprite;
}  // namespace eng
class HintAnimation;

class BabyEat_LiquidMaking : public ListenerLayer {
public:
    bool init() override;

private:
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    bool canTakeSpoon() const;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

    void addBowl();
    void addSpoon();
    void addFlavours();
    void addLeafAndBottle();
    void pickFlavour(int n);
    void takeSpoon();
    void dropLeaf();
    void moveFlavour(int n);
    void pourFlavour(int n);
    void moveSpoon();
    void stir();
    void fillBottle();
    void returnFlavour(int n);

    HintAnimation* hint = nullptr;
    // Also the hold timer: touches wait while it runs an action.
    eng::Sprite* background = nullptr;
    eng::Sprite* bowlBack = nullptr;
    eng::Sprite* bowlFront = nullptr;
    eng::Sprite* plainLiquid = nullptr;
    eng::Sprite* colouredLiquid = nullptr;
    // Opacity 0 until the leaf is used, 1 after.
    eng::Sprite* leafDrop = nullptr;
    eng::Sprite* spoon = nullptr;
    eng::Sprite* spoonLiquid = nullptr;
    eng::Vec2 spoonHome{812.24f, 327.69f};
    // The flavour bottles, 1 to 5 at [0] to [4]: kOpenToTouch may be picked,
    // kShownButClosed locked once the spoon is taken.
    std::array<eng::Sprite*, 5> liquidThumbs{};
    std::array<eng::Sprite*, 5> liquidBunches{};
    std::array<eng::Vec2, 5> liquidHomes{
        {{475.2f, 567.3f}, {637, 567.3f}, {799, 567.3f}, {548, 447}, {736, 447}}};
    std::array<eng::Color3B, 5> liquidColours{};
    eng::ParticleSystem* pourParticles = nullptr;
    eng::Sprite* leafThumb = nullptr;
    eng::Vec2 leafHome{961.9f, 248.62f};
    // Its tag holds the flavour last picked.
    eng::Sprite* feedBottle = nullptr;
    eng::Sprite* bottleBunch = nullptr;
    // 0 nothing, 1 to 5 a flavour being dragged, 6 the spoon.
    int selectedLiquid = 0;
    unsigned int loopSoundId = 0;
};
