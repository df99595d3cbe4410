#pragma once
// Level 8: the baby sits in a playroom among floating bubbles, with two toys
// that hop or wobble when tapped and three framed play areas. Each area opens
// a mini-game (1 the jigsaw, 2 shadow matching, 3 number tracing); an area
// starts locked, and watching a rewarded video from its offer unlocks it for
// good. A mini-game won to its last stage ticks its area; with three ticks
// the level-complete panel opens.
#include <array>

#include "engine/core/Ref.h"
#include "engine/widgets/Still.h"
#include "game/toolkit/ActivityFrame.h"
#include "game/toolkit/Nudge.h"

namespace eng {
class Sprite;
}
class SettingPanel;

class BabyPlaying : public ListenerLayer {
public:
    static eng::Scene* createScene() { return createSceneWith<BabyPlaying>(); }
    bool init() override;

    // Opens the mini-game of `area` (1..3) 1.5 s from now, closing the one
    // that is open; once `babyPlayingItem` says its last stage is won, ticks
    // the area instead. The mini-games call it when they finish a stage.
    void ResetLevel(int area);
    // Polled every frame while an offer is open: once the host reports a
    // watched video, the offered area unlocks for good and opens.
    void WatchAdCallBack();

private:
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;

    void addBaby();
    void addBubbles();
    void addToys();
    void addPlayAreas();
    void creditRewardOfEarlierRun();
    void prepareTracingAhead();

    bool isMiniGameOpen() const;
    void openOffer(int area);
    void openMiniGame(int area);
    void tickArea(int area);
    // The first area not ticked yet: its lock while locked, else the area.
    std::optional<NudgeStep> nextStep() const;
    void hopToy1();
    void wobbleToy2();

    SettingPanel* settingPanel = nullptr;
    // Also the timer of the delayed opening of a mini-game.
    eng::Sprite* background = nullptr;
    std::array<eng::Sprite*, 4> bubbles{};
    eng::Sprite* toy1 = nullptr;
    eng::Sprite* toy2 = nullptr;
    // Index 1..3 (0 unused), as the areas are numbered.
    std::array<eng::Sprite*, 4> playAreas{};
    std::array<eng::Sprite*, 4> areaTicks{};
    std::array<eng::Sprite*, 4> areaLocks{};
    // The area whose offer was opened last.
    int selectedArea = 0;
    // The playroom beneath an open mini-game, one picture kept for all of
    // them (remade only when the screen changes).
    eng::RefPtr<eng::Still> still = eng::Still::create();
};
