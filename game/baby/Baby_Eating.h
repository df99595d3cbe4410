#pragma once
// Level 7: the baby sits in its high chair and wishes, in a thought bubble,
// for one thing after another; the matching tool slides in at the right and
// the child drags it to the baby's mouth. Nine wishes in turn: a first food
// fed four times, oats made in a popup and spooned in, the smeared mouth
// wiped, ice cream spooned in, the mouth wiped again, a drink made in a
// popup, watermelon, a sandwich and water. After the water the
// level-complete panel opens.
#include <array>

#include "game/toolkit/ActivityFrame.h"
#include "game/toolkit/ThoughtBubble.h"

namespace eng {
class SkeletonAnimation;
class Sprite;
}  // namespace eng
class HintAnimation;
class SettingPanel;

class Baby_Eating : public ListenerLayer {
public:
    static eng::Scene* createScene() { return createSceneWith<Baby_Eating>(); }
    bool init() override;

    // What the bubble can show, each followed 3 s later by a tool or popup.
    // The bubble stays empty for the tissue, the liquid food and the water.
    enum Thinking {
        FirstFoodWish = 0,
        OatsWish = 1,      // the oats popup opens
        TissueWish = 2,
        IceCreamWish = 3,
        LiquidFoodWish = 4,
        DrinkWish = 5,     // the liquid-food popup opens
        WaterMelonWish = 6,
        SandWitchWish = 7,
        WaterWish = 8,
    };
    // The tools, by index; each has a copy at its slot and a dragged copy.
    enum Tool {
        FirstFood = 0,
        OatsSpoon = 1,
        TissueBox = 2,
        IceCreamSpoon = 3,
        LiquidFood = 4,
        WaterMelon = 5,
        SandWitch = 6,
        Water = 7,
    };

    void ShowThinkingPopup(int kind);
    void createPanel();
    // The oats popup is done: it closes and the bowl and spoon come.
    void ShowOatsBowl();
    // The liquid-food popup is done with flavour `liquid` (1 to 5): it
    // closes and the drink in that flavour slides onto its slot.
    void ShowLiquid(int liquid);
    // The tapping hand on the tool that waits at its slot.
    void ShowHint();
    // The dragged tool is let go (or has been used): it goes back to its slot.
    void toolTouchEnd();

private:
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

    void addBaby();
    void addThoughtBubble();
    void afterThinking(int kind);
    void toolEnters(int tool);
    void openPopup(eng::Layer* popup);
    bool closePopup();

    bool canPick(int tool) const;
    void pickTool(int tool);
    bool reachedMouth(int tool) const;
    void wipeMouth();
    void mouthWiped();
    void feed(int tool);
    void babyEats();
    void spoonful(int tool);
    void oatsEaten();
    void foodEaten(int tool);

    SettingPanel* settingPanel = nullptr;
    HintAnimation* hint = nullptr;
    // Also the hold timer: the 1 s wait after a popup hands back.
    eng::Sprite* background = nullptr;
    // Also carries the 1 s wait after the first wipe.
    eng::Sprite* chair = nullptr;
    ThoughtBubble thoughtBubble;
    eng::SkeletonAnimation* babySkeleton = nullptr;
    eng::Sprite* oatsBowl = nullptr;
    eng::Sprite* iceCreamBowl = nullptr;
    eng::Sprite* oatsOnSpoon = nullptr;
    eng::Sprite* iceCreamOnSpoon = nullptr;
    // The food smeared on the mouth: its opacity is how dirty the mouth is,
    // its tag how many wipes are done (-1 none, 1 one, 2 two).
    eng::Sprite* mouthDust = nullptr;
    // Runs a 0.79 s delay after each rub sound, so the sound does not pile up.
    eng::Sprite* rubSoundTimer = nullptr;
    // The tools at their slots (what the child touches; tag 1: used up) and
    // the copies that follow the finger (tool 0's tag counts its feedings).
    std::array<eng::Sprite*, 8> panelItems{};
    std::array<eng::Sprite*, 8> useItems{};
    std::array<eng::Vec2, 8> toolSlots{};
    // The tool being dragged, -1 for none.
    int selectedTool = -1;
};
