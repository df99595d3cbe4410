#pragma once
// MommyCleaningPopup: the fish freed from the net, in close-up, with three
// thorns stuck in it over three bleeding wounds. The child pulls the thorns
// out with tweezers, one by one, then covers the wounds with band-aids; then
// the popup closes and the cleaning goes on (`MommyCleaning::VacumeCome`).
// The dimmed `backdrop` is the hold timer.
#include <array>
#include <vector>

#include "game/toolkit/ActivityFrame.h"

namespace eng {
class Sprite;
}
class HintAnimation;
class SettingPanel;

class MommyCleaningPopup : public HoldTimerLayer {
public:
    bool init() override;
    // The popup keeps its place inside the level, which is already centred.
    bool keepsPlaceUnderPanel() const override { return true; }

    // The thumbs, by index; a held tool's tag is its thumb's index.
    enum Tool { Tweezers = 0, BandAid = 1 };

    // The arrow over the first thorn still in (tweezers) or the first wound
    // still open (band-aid).
    static int firstLeft(const std::array<eng::Sprite*, 3>& targets);
    void ShowHint(int tool);
    void HideAllArrowHint();

private:
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void letGoOfCancelledTouch() override;

    void addFish();
    void addThumbs();
    void addArrowHints();

    bool takeTool(int i);
    void putToolBack();
    void pullThornUnderTweezers();
    void pullThorn(int k);
    void thornPulled(int k);
    void coverWoundUnderBandAid();
    void coverWound(int k);
    void finish();
    void tapHandAt(int thumb);

    std::array<eng::Sprite*, 3> thorns{};
    std::array<eng::Sprite*, 3> wounds{};
    std::array<eng::Sprite*, 3> bandAids{};
    SettingPanel* settingPanel = nullptr;
    std::vector<eng::Sprite*> toolThumbs;
    eng::Sprite* heldTool = nullptr;
    bool isToolHeld = false;
    HintAnimation* hint = nullptr;
    std::array<HintAnimation*, 20> arrowHints{};
    eng::Sprite* backdrop = nullptr;
};
