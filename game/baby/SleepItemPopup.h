#pragma once
// What the two choice popups of level 9 share (the pacifier and the bed-sheet
// pattern): a panel of five thumbnails; tapping one shows it large in the
// middle and reveals Done; Done hands the chosen number to the baby's room,
// once. Only a nudge hints at what to tap, and dragging does nothing.
#include <array>

#include "game/toolkit/ActivityFrame.h"
#include "game/toolkit/Nudge.h"

namespace eng {
class Sprite;
}

class SleepItemPopup : public ListenerLayer {
public:
    bool init() override;

protected:
    struct Pictures {
        const char* background;
        const char* thumbnails;  // numbered 1 to 5
        const char* previews;    // numbered 1 to 5
    };
    explicit SleepItemPopup(const Pictures& shown) : pictures(shown) {}
    // Tells the level which item (1 to 5) was chosen.
    virtual void reportChoice(int choice) = 0;

private:
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;

    void tapDone();
    void chooseItem(int k);
    // A thumbnail, then Done once one is chosen.
    std::optional<NudgeStep> nextStep() const;

    Pictures pictures;
    // Also the popup's timer: touches wait while it runs an action.
    eng::Sprite* background = nullptr;
    eng::Sprite* itemPanel = nullptr;
    std::array<eng::Sprite*, 5> choiceItems{};
    // The chosen item, large; its tag is the chosen number.
    eng::Sprite* choicePreview = nullptr;
    // Invisible, and so not tappable, until an item is chosen.
    eng::Sprite* doneButton = nullptr;
    // Done was tapped: the choice is on its way to the level, and a later
    // tap must not send it again.
    bool doneTapped = false;
};
