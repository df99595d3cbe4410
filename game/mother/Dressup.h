#pragma once
// Dressup (level 2): the mother stands in the middle of the screen; a side
// panel on the left lists six category thumbs and the item panel beside it
// shows the item thumbs of the chosen category. Tapping an item puts it on
// the mother, with praise and a burst. The sixth thumb opens the face popup,
// which dresses four more layers of her face. The level is done on the
// first item put on once the first five categories have all been opened.
//
// Everything is played through buttons, which act when a touch on them
// ends; the layer's own listener only records where the finger is.
// `background` is the hold timer and runs the lists' delayed scrolls.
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

class Dressup : public HoldTimerLayer {
public:
    static eng::Scene* createScene() { return createSceneWith<Dressup>(); }
    bool init() override;

    // The four layers of the mother's face that the face popup dresses.
    enum FaceLayer { Eyes, Lips, Brows, Cheeks };
    // The face popup's way back: the layer shows that item of the popup.
    void ShowFaceItem(FaceLayer layer, int item);

    void TouchEvent_MainThumb(eng::Ref* sender, eng::Button::TouchEventType type);
    void TouchEvent_SubThumb(eng::Ref* sender, eng::Button::TouchEventType type);

private:
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;

    void addCategoryList();
    void addItemLists();
    void addItemList(int category);
    void addMother();
    void addWornItems();

    void openFacePopup();
    void putOn(eng::Button* thumb);
    void completeOnceAllOpened();
    // A category not opened yet, then an item of the open list.
    std::optional<NudgeStep> nextStep() const;

    SettingPanel* settingPanel = nullptr;
    eng::Sprite* sidePanel = nullptr;
    eng::Sprite* itemPanel = nullptr;
    int categoryCount = 6;
    // Categories 0..4, in order.
    std::vector<eng::Sprite*> wornItems;
    bool isComplete = false;
    eng::Sprite* popupLayer1 = nullptr;
    eng::Sprite* popupLayer2 = nullptr;
    eng::Sprite* popupLayer4 = nullptr;
    eng::Sprite* popupLayer5 = nullptr;
    eng::ScrollView* mainScroll = nullptr;
    std::vector<eng::Button*> mainThumbs;
    // The item lists of categories 0..5, scrolling up and down.
    std::optional<DressupCategories> categories;
    eng::Sprite* background = nullptr;
};
