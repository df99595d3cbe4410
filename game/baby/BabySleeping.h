#pragma once
// Level 9, the last level: the baby lies in its cradle and a thought bubble
// shows what it wants before sleeping. In turn the child makes a bottle of
// milk in a popup and gives it, wipes the milk from the mouth, chooses a
// pacifier (it goes straight into the mouth), taps the bed sheet, which
// spreads over the baby, and chooses its pattern, drags a kiss to the face,
// and taps the lamp that has dropped from the ceiling: the room darkens and
// the level-complete panel opens.
#include <array>

#include "game/toolkit/ActivityFrame.h"
#include "game/toolkit/ThoughtBubble.h"

namespace eng {
class ParticleSystem;
class SkeletonAnimation;
class Sprite;
}  // namespace eng
class HintAnimation;
class SettingPanel;

class BabySleeping : public ListenerLayer {
public:
    static eng::Scene* createScene() { return createSceneWith<BabySleeping>(); }
    bool init() override;

    // The tools, in the order the child meets them (the pacifier is only
    // ever shown in the mouth, the lamp is only tapped).
    enum Tool { MilkBottle = 0, Tissue = 1, Pacifier = 2, BedSheet = 3, Kiss = 4, Lamp = 5 };
    // The wishes in the thought bubble: the bubble stays empty for the
    // tissue and the kiss, but their tool still comes 3.5 s later.
    enum Thinking { WantsMilk = 0, WantsWipe = 1, WantsPacifier = 2, WantsBedSheet = 3, WantsKiss = 4 };

    void ShowThinkingPopup(int kind);
    void createPanel();
    // A popup is done: the milk-bottle popup hands back MilkBottle, the
    // pacifier popup Pacifier (after showPacifir).
    void showPanelItem(int item);
    // The pacifier the child chose (1 to 5).
    void showPacifir(int n);
    // The sheet pattern the child chose (1 to 5).
    void ShowBedSheet(int n);
    // The tapping hand on the tool waiting at its slot.
    void ShowHint();
    void ShowArrowHint(int n);
    // The dragged tool was let go before it reached its target.
    void toolTouchEnd();

private:
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

    void addCradleAndBaby();
    void addThoughtBubble();
    void addTools();
    void addMilkSmearsAndKiss();
    void followUpThinking(int kind);
    void toolEnters(int tool);
    template <class Popup>
    void openPopup(int z, float y);
    // Starts closing the open popup; false when none is open or it has
    // handed back already (a second hand-back then does nothing).
    bool closeOpenPopup();

    bool canTake(int tool) const;
    void takeTool(int tool);
    void spreadBedSheet();
    void switchOffLamp();
    bool reachesFace(int tool) const;
    void giveMilk();
    void wipeMilk();
    void finishWipe(int smear);
    void giveKiss();
    void kissOnTheCheek();

    SettingPanel* settingPanel = nullptr;
    HintAnimation* hint = nullptr;
    // Also the scene's timer: touches wait while it runs an action.
    eng::Sprite* background = nullptr;
    int cribOffsetY = 60;
    eng::Sprite* cribBack = nullptr;
    eng::SkeletonAnimation* babySkeleton = nullptr;
    ThoughtBubble thoughtBubble;
    // A running delay on it means the rub sound played less than 0.79 s ago.
    eng::Sprite* rubSoundTimer = nullptr;
    std::array<eng::Sprite*, 2> milkSmears{};
    eng::Sprite* kissMark = nullptr;
    std::array<eng::ParticleSystem*, 2> kissHearts{};
    std::array<eng::Sprite*, 6> panelItems{};
    std::array<eng::Sprite*, 6> useItems{};
    std::array<eng::Vec2, 6> toolSlots{{{1050, 200}, {1050, 200}, {1050, 200}, {1050, 200}, {1050, 200}, {266, 631}}};
    // The tool being dragged, -1 for none.
    int selectedTool = -1;
    // A popup is open and has not handed back yet (it may still be closing
    // after that).
    bool popupShowing = false;
};
