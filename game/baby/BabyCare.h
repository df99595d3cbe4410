#pragma once
// BabyCare (level 6): the sad newborn lies on a bed and a tray of four tools
// slides in. In turn the child snips two spots with the scissors, wipes the
// runny nose with a tissue and holds a thermometer on the face while its bar
// fills; the mouth-spray popup follows, and back here a bottle fills the
// spoon, the baby drinks, turns happy and the pulsing Next appears.
// `background` is the hold timer: while it runs nothing can be taken, moved
// or let go.
#include <array>

#include "game/toolkit/ActivityFrame.h"

namespace eng {
class SkeletonAnimation;
class Sprite;
}  // namespace eng
class HintAnimation;
class SettingPanel;

class BabyCare : public HoldTimerLayer {
public:
    static eng::Scene* createScene() { return createSceneWith<BabyCare>(); }
    bool init() override;

    // The tray slides out after step 0 or 1 and comes back with the next
    // tool; after step 2 it leaves and the mouth-spray popup opens.
    void ToolsEntry(int step);
    // The mouth-spray popup is done: a bottle fills the spoon on the tray.
    void BottleToolActivate();
    // The arrow over the place where the tool of `step` is used.
    void ShowHint(int step);
    void HideAllArrowHint();

private:
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    // Keeps the tool in the hand: the nurse's next touch goes on with it
    // wherever it is, and none of its tools plays a loop.
    void letGoOfCancelledTouch() override {}

    void addBedAndBaby();
    void addSpotsAndNose();
    void addToolTray();
    void addArrowHints();
    void fitToScreen();

    bool canTakeThumb(int index, eng::Vec2 onPlate) const;
    void pickUpTool(int index);
    void putToolBack();

    void snipSpotUnderScissors();
    void snipAlongTheCut(int spot);
    void spotFallsAway(int spot);
    void wipeNose();
    void putThermometerOnFace();
    void feedSpoon();
    void finishLevel();
    void openMouthSprayPopup();

    // A thumb's centre in this layer's coordinates, where the tap hand points.
    eng::Vec2 thumbPoint(int index) const;

    eng::SkeletonAnimation* baby = nullptr;
    // kOpenToTouch: still to cut; kShownButClosed: cut.
    std::array<eng::Sprite*, 2> cutTargets{};
    eng::Sprite* noseDrop = nullptr;
    SettingPanel* settingPanel = nullptr;
    // Scissors, tissue, thermometer, spoon: the index is the step.
    std::array<eng::Sprite*, 4> tools{};
    // Its tag is the tool's index; null once it is gone.
    eng::Sprite* heldTool = nullptr;
    bool toolHeld = false;
    HintAnimation* hint = nullptr;
    // Only the first is ever shown.
    std::array<HintAnimation*, 20> arrowHints{};
    eng::Sprite* plate = nullptr;
    eng::Sprite* background = nullptr;
};
