#pragma once
// BabyCarePopup: the baby's open mouth close up, with three bobbing germs.
// The child taps each germ away; then a tray brings a mouth spray, held over
// the mouth until enough has been given. The popup leaves and the baby-care
// scene goes on with its spoon. `dimmer` is the hold timer; while it runs
// the popup lets touches through to the scene underneath.
#include <array>
#include <vector>

#include "game/toolkit/ActivityFrame.h"
#include "game/toolkit/Nudge.h"

namespace eng {
class Sprite;
}
class HintAnimation;

class BabyCarePopup : public HoldTimerLayer {
public:
    static BabyCarePopup* create() { return createLayer<BabyCarePopup>(); }
    bool init() override;

    // Step 0 shows the arrow over the mouth; other steps show nothing.
    void ShowHint(int step);
    void HideAllArrowHint();
    // The tray never changes here.
    void ToolsEntry(int /*step*/) {}

private:
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void letGoOfCancelledTouch() override;

    void addMouthAndGerms();
    void addSprayTray();
    void addHints();

    void tapGermsUnderFinger();
    void bringSprayTray();
    void pickUpSpray(eng::Vec2 onPlate);
    void sprayMouth();
    void finishSpraying();
    void putSprayBack();

    // The spray thumb's centre in this layer's coordinates.
    eng::Vec2 thumbPoint() const;
    // Every germ still there, then the spray to the mouth.
    std::optional<NudgeStep> nextStep() const;

    // Opacity 255: still to tap.
    std::array<eng::Sprite*, 3> germs{};
    std::vector<eng::Sprite*> tools;
    // Its tag is the tool's index.
    eng::Sprite* heldTool = nullptr;
    bool toolHeld = false;
    HintAnimation* hint = nullptr;
    // Only the first is ever shown.
    std::array<HintAnimation*, 20> arrowHints{};
    eng::Sprite* plate = nullptr;
    eng::Sprite* dimmer = nullptr;
    // Drawn under the mouth; its opacity is how much spray was given.
    eng::Sprite* sprayProgress = nullptr;
};
