#pragma once
// DressupPopup: the face dress-up of level 2, opened from the sixth category
// thumb. The mother's face in close-up in a frame, five face categories in a
// row at the bottom and the chosen category's items in a row above them.
// An item goes on the face here and, for four of the categories, on the
// mother in the level too. Once all five categories have been opened and an
// item chosen, Done shows; tapping it closes the popup. The level does not
// need the popup to finish.
//
// The popup takes every touch, so nothing below it reacts while it is open.
// `backdrop` is the hold timer: while it runs an action the thumbs and Done
// do nothing.
#include <optional>
#include <vector>

#include "engine/widgets/Button.h"
#include "game/mother/DressupCategories.h"
#include "game/toolkit/ActivityFrame.h"
#include "game/toolkit/Nudge.h"

namespace eng {
class ScrollView;
class Sprite;
}  // namespace eng
class SettingPanel;

class DressupPopup : public HoldTimerLayer {
public:
    bool init() override;
    // It sits over the level, which the level's own panel has already
    // centred on wide screens.
    bool keepsPlaceUnderPanel() const override { return true; }

    void TouchEvent_MainThumb(eng::Ref* sender, eng::Button::TouchEventType type);
    void TouchEvent_SubThumb(eng::Ref* sender, eng::Button::TouchEventType type);

private:
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;

    void addDoneButton();
    void addFace();
    void addCategoryList();
    // The next category's row.
    void addItemList();
    void addWornLayers();

    void putOn(eng::Button* thumb);
    void showDoneOnceAllOpened();
    bool isDoneTapped() const;
    // A category not opened yet, then an item of the open row, then Done.
    std::optional<NudgeStep> nextStep() const;
    void close();

    // Never opened: the level's own panel is the one that finishes.
    SettingPanel* settingPanel = nullptr;
    eng::Sprite* doneButton = nullptr;
    eng::Sprite* categoryPanel = nullptr;
    eng::Sprite* itemPanel = nullptr;
    int categoryCount = 5;
    std::vector<eng::Sprite*> wornItems;
    bool isComplete = false;
    eng::ScrollView* mainScroll = nullptr;
    std::vector<eng::Button*> mainThumbs;
    // The item rows of categories 0..4, scrolling sideways.
    std::optional<DressupCategories> categories;
    eng::Sprite* backdrop = nullptr;
};
