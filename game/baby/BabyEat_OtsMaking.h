#pragma once
// Level 7's oats: the child spoons oats from the box into the bowl three
// times, stirs them with the hand mixer while the bar at the top fills, and
// pours water from the jug. Then the popup hands the bowl of oats back to
// the feeding scene.
#include "game/toolkit/ActivityFrame.h"

namespace eng {
class ParticleSystem;
class ProgressTimer;
class Sprite;
}  // namespace eng
class HintAnimation;

class BabyEat_OtsMaking : public ListenerLayer {
public:
    bool init() override;

private:
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    bool canTakeSpoon() const;
    bool canTakeMixer() const;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

    void addProgressJar();
    void addOatsBox();
    void addMixBowl();
    void addWaterJug();
    void addSpoon();
    void moveSpoon();
    void scoopOats();
    void pourOats();
    void spoonEmptied();
    void moveMixer();
    void mixOats();
    void moveJug();
    void pourWater();
    void handBack();

    HintAnimation* hint = nullptr;
    // Also the hold timer: touches wait while it runs an action.
    eng::Sprite* background = nullptr;
    eng::Sprite* progressJar = nullptr;
    eng::ProgressTimer* progressBar = nullptr;
    eng::Sprite* oatsBox = nullptr;
    eng::Sprite* mixBowl = nullptr;
    eng::Sprite* bowlContents = nullptr;
    // Tag -1 until the oats are mixed, 1 ready to pour, 2 poured.
    eng::Sprite* waterJug = nullptr;
    // Its tag counts the spoonfuls poured, from 1.
    eng::Sprite* spoon = nullptr;
    eng::Sprite* oatsOnSpoon = nullptr;
    eng::Vec2 spoonHome{918, 403};
    eng::Sprite* mixer = nullptr;
    eng::ParticleSystem* waterParticles = nullptr;
    // 0 none, 1 spoon, 2 mixer, 3 jug.
    int selectedTool = 0;
    // The looping mixing or pouring sound.
    unsigned int loopSoundId = 0;
};
