#pragma once
// The level-complete panel every level carries: a gear at the top left that
// drops down home, sound and more-apps items, and the Next button that the
// level shows, pulsing, once its last step is done.
#include <array>

#include "engine/core/Scene.h"

namespace eng {
class Menu;
class MenuItem;
class MenuItemImage;
}  // namespace eng

class SettingPanel : public eng::Layer {
public:
    bool init() override;
    void setSettingPanel();
    void ActionOnSettingPanel(eng::MenuItem* sender);
    // The level is finished: drop the items a little further and show Next.
    void OpenSettingPanel();
    void EnabledPanel();

private:
    enum Item { Gear, Home, Sound, MoreApps, Next };
    void setItemsEnabled(bool enabled);
    void disableForAMoment();
    void toggleDropDown();
    void askToLeave();
    void switchSound();
    void goToNextLevel();
    // Height of drop-down item i (0 home, 1 sound, 2 more apps).
    float dropHeight(int i) const;
    // Moves the panel's host right by `WidthAdjust` and the panel back, so
    // the level is centred and the panel hugs the screen's left edge.
    void shiftHostAndPanel();

    int itemCount = 3;
    int isOpen = 0;
    std::array<eng::MenuItemImage*, 5> items{};
    eng::Menu* menu = nullptr;
};
