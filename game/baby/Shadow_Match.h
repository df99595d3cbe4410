#pragma once
// The playroom's second mini-game: five shadows lie on a board and a side
// panel offers three shapes at a time, in a shuffled order. A shape dragged
// over its own shadow snaps in and the next shape takes the freed slot; when
// all five are in place the game is won, in a single stage.
#include <array>
#include <vector>

#include "game/toolkit/ActivityFrame.h"
#include "game/toolkit/Nudge.h"

namespace eng {
class Sprite;
}

class Shadow_Match : public ListenerLayer {
public:
    bool init() override;

private:
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

    // A shape in the panel, the arrow on its place.
    std::optional<NudgeStep> nextStep() const;
    bool canPick(int shape) const;
    void placeShape(int shape);

    // Touches wait while it runs an action.
    eng::Sprite* background = nullptr;
    eng::Sprite* sidePanel = nullptr;
    // Tag 1 marks a placed shape's thumb.
    std::array<eng::Sprite*, 5> shapeThumbs{};
    std::array<eng::Sprite*, 5> shapes{};
    std::array<eng::Sprite*, 5> shadows{};
    // The side panel's three slots; the last two entries stay at the origin.
    std::array<eng::Vec2, 5> thumbSlots{};
    std::array<eng::Vec2, 5> shadowPositions{};
    std::vector<int> pieceOrder;
    // The shape being dragged, -1 for none.
    int selectedShape = -1;
    // Position in pieceOrder of the last shape offered.
    int offeredCount = 2;
};
