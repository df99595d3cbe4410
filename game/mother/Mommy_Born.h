#pragma once
// Level 5: the pregnant mother lies on a clinic bed and eight examination
// tools come in one after another at the bottom right: the stethoscope (the
// heart monitor beats), the x-ray tool (a popup where buttons 1, 2, 3 are
// tapped in order and the film plays), the gel tube, the hand that rubs the
// gel in, the ultrasound probe (the scanner shows the baby), the towel that
// wipes the gel off, food, a tool held to her mouth while its bar fills and
// the blood-pressure cuff. Then the screen goes dark while a clock turns,
// the crying baby appears beside her, turns happy, and Next pulses.
//
// Listener style: touches start 2 s after the scene is built. `bed` carries
// the delayed callbacks; a plain delay on `mother` means a rub sound plays.
#include <array>

#include "game/toolkit/ActivityFrame.h"

namespace eng {
class LayerColor;
class ProgressTimer;
class SkeletonAnimation;
class Sprite;
}  // namespace eng
class HintAnimation;
class SettingPanel;

class Mommy_Born : public ListenerLayer {
public:
    static eng::Scene* createScene() { return createSceneWith<Mommy_Born>(); }
    bool init() override;

    void createPanel();
    void createXrayPopup();
    // The tapping hand on the first tool waiting on the panel.
    void ShowHint();
    // The arrow over the spot where the tool just taken (0..7) is used.
    void ShowArrowHint(int tool);
    // A drag that did not succeed: the tool goes back to its slot.
    void toolTouchEnd();

private:
    struct ToolRow;
    static const ToolRow toolRows[8];

    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

    void addClock();
    void addBaby();
    void addMother();
    void addMachines();

    bool canTakeTool(int tool) const;
    void takeTool(int tool);
    bool canTakeHand() const;
    void takeHand();
    void followFinger();
    void tapXrayPoint(int point);

    // The target test of each tool, on every move event.
    bool onArrow(int tool) const;
    bool stethoscopeOnBelly() const;
    bool xrayToolOnBelly() const;
    bool gelTubeOnGelSpot() const;
    eng::Vec2 gelFor(int tool) const;
    bool probeOnGel() const;
    bool towelOnGel() const;
    bool foodAtMouth() const;
    bool mouthToolAtMouth() const;
    bool cuffOnArm() const;

    // What each tool does on its spot; true once its step is done (the
    // probe and the towel need several move events).
    bool listenToHeart();
    bool openXray();
    bool squeezeGel();
    bool scanBaby();
    bool wipeGel();
    bool feedMother();
    bool holdToMouth();
    bool measureBloodPressure();

    void showXrayFilm();
    void closeXray();
    void rubGelIn();
    void babyIsBorn();
    void finishLevel();

    SettingPanel* settingPanel = nullptr;
    eng::Sprite* background = nullptr;
    eng::Sprite* bed = nullptr;
    eng::Sprite* mother = nullptr;
    eng::Sprite* eyeBlink = nullptr;
    eng::Sprite* heartMachine = nullptr;
    eng::Sprite* heart = nullptr;
    // Scale 0 while closed, 1 while open.
    eng::Layer* xrayLayer = nullptr;
    // kOpenToTouch: the one button that may be tapped; kShownButClosed the others.
    std::array<eng::Sprite*, 3> xrayPoints{};
    eng::Sprite* xrayFront = nullptr;
    eng::Sprite* xrayBack = nullptr;
    // The gel patch; its tag counts the rub steps (1..4), its opacity what
    // the towel has left.
    eng::Sprite* cream = nullptr;
    eng::Sprite* hand = nullptr;
    eng::Sprite* scanner = nullptr;
    eng::Sprite* scannerScreen = nullptr;
    eng::Sprite* scannerBaby = nullptr;
    eng::LayerColor* clockOverlay = nullptr;
    eng::Sprite* clockPin = nullptr;
    eng::ProgressTimer* gelBar7 = nullptr;
    eng::ProgressTimer* gelBar8 = nullptr;
    eng::SkeletonAnimation* baby = nullptr;
    // Tool n at index n - 1: the panel sprite, the sprite that follows the
    // finger, and the panel slot.
    std::array<eng::Sprite*, 8> tools{};
    std::array<eng::Sprite*, 8> useSprites{};
    std::array<eng::Vec2, 8> toolSlots{};
    int currentTool = -1;
    bool handActive = false;
    // The one stoppable effect: heartbeat, rub, pump or clock.
    unsigned int effectId = 0;
    HintAnimation* hint = nullptr;
};
