#pragma once
// SpaView (level 3): the mother's face fills the screen and a plate at the
// lower right offers thirteen tools, one at a time: shampoo, rinse, towel,
// blue mask, rinse, green mask, rinse, nose strip, two eye patches, pimple
// remover and two lemon slices. Rubbing fills or empties a layer of the
// face; the other tools are dropped on their spot. `background` is the hold
// timer: while it runs an action nothing can be taken, moved or let go.
#include <array>

#include "game/toolkit/ActivityFrame.h"

namespace eng {
class FiniteTimeAction;
class Sprite;
}  // namespace eng
class HintAnimation;
class SettingPanel;

class SpaView : public HoldTimerLayer {
public:
    static eng::Scene* createScene() { return createSceneWith<SpaView>(); }
    bool init() override;

    // The plate slides out and comes back offering the tool after `step`
    // (steps 0..7, 9 and 10; any other step does nothing).
    void ToolsEntry(int step);
    // The arrow over the place where the tool of `step` is used.
    void ShowHint(int step);
    void HideAllArrowHint();

private:
    // The rows of the step tables (in the source).
    struct RubStep;
    struct DropStep;
    struct ArrowTarget;
    static const RubStep rubSteps[6];
    static const DropStep dropSteps[6];
    static const ArrowTarget arrowTargets[13];

    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    // The tool goes back and the shower stops.
    void letGoOfCancelledTouch() override;

    void addToolPlate();
    void addToolThumbs();
    void addFaceLayers();
    void addArrowHints();

    bool canTakeThumb(int step, eng::Vec2 onPlate) const;
    void pickUpTool(int step);
    void turnOnShower();
    void putToolBack();

    void rubWith(const RubStep& row);
    void meterRubSound(eng::Sprite* target);
    void finishRubStep(int step, eng::Sprite* target);
    void finishRinseStep(int step, eng::Sprite* target);

    void dropOnSpot(const DropStep& row);
    void slideOffFace(eng::Sprite* spot, eng::FiniteTimeAction* then);
    void offerSecondOfPair(int step);

    void squeezePimplesUnderRemover();
    void squeezePimple(eng::Sprite* pimple);
    void finishPimpleStep();

    void finishLevel();

    void dropHeldTool();
    // A thumb's centre in this layer's coordinates, where the tap hand points.
    eng::Vec2 thumbPoint(int step) const;
    eng::Sprite* firstPimpleLeft() const;

    SettingPanel* settingPanel = nullptr;
    eng::Sprite* toolPlate = nullptr;
    std::array<eng::Sprite*, 13> toolThumbs{};
    // Its tag is the step it belongs to.
    eng::Sprite* heldTool = nullptr;
    bool isToolHeld = false;
    eng::Sprite* face = nullptr;
    eng::Sprite* hairLayer = nullptr;
    eng::Sprite* eyeDirt = nullptr;
    eng::Sprite* noseDirt = nullptr;
    eng::Sprite* noseStrip = nullptr;
    eng::Sprite* towelWrap = nullptr;
    // The opacity of each of these three is the progress of its steps.
    eng::Sprite* shampooFoam = nullptr;
    eng::Sprite* blueMask = nullptr;
    eng::Sprite* greenMask = nullptr;
    eng::Sprite* eyePatch1 = nullptr;
    eng::Sprite* eyePatch2 = nullptr;
    eng::Sprite* lemonSlice1 = nullptr;
    eng::Sprite* lemonSlice2 = nullptr;
    std::array<eng::Sprite*, 5> pimples{};
    HintAnimation* hint = nullptr;
    // Only the first is ever shown.
    std::array<HintAnimation*, 20> arrowHints{};
    eng::Sprite* background = nullptr;
    int pimplesRemoved = 0;
    unsigned int effectId = 0;
};
