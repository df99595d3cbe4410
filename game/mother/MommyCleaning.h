#pragma once
// MommyCleaning (level 4): a fish caught in a net on a littered, stained
// floor. The child throws eleven pieces of litter into a dustbin that rises
// from the bottom edge, cuts the net with scissors (the wound-care popup
// opens while the net falls away), and when the fish is healed it swims off:
// a vacuum cleaner cleans seven stains, then a brush scrubs three.
// `background` is the hold timer: while it runs an action nothing can be
// taken, moved or let go.
#include <array>
#include <vector>

#include "game/toolkit/ActivityFrame.h"

namespace eng {
class ParticleSystem;
class Sprite;
}  // namespace eng
class HintAnimation;
class SettingPanel;

class MommyCleaning : public HoldTimerLayer {
public:
    static MommyCleaning* create() { return createLayer<MommyCleaning>(); }
    static eng::Scene* createScene() { return createSceneWith<MommyCleaning>(); }
    bool init() override;

    // What `tools` holds, by index; a held copy's tag is its tool's index.
    enum Tool { Scissors = 0, VacuumCleaner = 1, Brush = 2 };
    // What `ShowHint` points at and which of `counters` counts it.
    enum Target { NetPoint = 0, VacuumStains = 1, BrushStains = 2, Litter = 10 };

    // The dustbin waits below the bottom edge; it rises and goes back down.
    // Both motions return when they end (`delay` + 0.5).
    void SetupDustbin();
    float EnterDustbin(float delay);
    float ExitDustbin(float delay);
    // A thrown piece hops into the bin, turning, and is parked far away.
    void ItemDropInDustBin(eng::Node* node);
    void ShowHint(int which);
    void HideAllArrowHint();
    // What `ToolsEntry` brings; other values bring nothing.
    enum Entry { WoundCarePopup = 0, BrushComes = 1 };
    void ToolsEntry(int which);
    // The fish is healed: it swims off and the vacuum cleaner comes in.
    void VacumeCome();

private:
    struct ScrubRow;
    static const ScrubRow scrubRows[2];

    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void letGoOfCancelledTouch() override;

    void addDecorations();
    void addStains();
    void addLitter();
    void addTools();
    void addFishInNet();
    void addArrowHints();

    bool takeTool(int i);
    void takeLitter();
    void letGo();
    void putLitterBack();
    void putToolBack();

    void throwLitterIfOverBin();
    void cutNetIfReached();
    void cutNet();
    void scrubWith(const ScrubRow& row);
    void cleanStain(const ScrubRow& row, eng::Sprite* stain);
    void finishScrubbing(const ScrubRow& row);
    void finishLevel();

    // The tool slides in from the right, and the hand taps it.
    void bringTool(int i);

    unsigned int effectId = 0;
    bool isLitterHeld = false;
    std::vector<eng::Sprite*> litter;
    eng::Sprite* dustbin = nullptr;
    eng::Vec2 binMouth;
    // By `Target`: stains cleaned by each tool and litter thrown.
    std::array<int, 20> counters{};
    std::vector<eng::Sprite*> brushStains;
    std::vector<eng::Sprite*> vacuumStains;
    // The spray at the tool's working point; also the 0.5 s spray timer.
    eng::ParticleSystem* waterParticle = nullptr;
    eng::Sprite* net = nullptr;
    eng::Sprite* fish = nullptr;
    SettingPanel* settingPanel = nullptr;
    std::vector<eng::Sprite*> tools;
    // The copy in the hand; its tag is the item or tool it was taken from.
    eng::Sprite* heldTool = nullptr;
    bool isToolHeld = false;
    HintAnimation* hint = nullptr;
    std::array<HintAnimation*, 20> arrowHints{};
    eng::Sprite* background = nullptr;
};
