#pragma once
// The playroom's first mini-game: a 16-piece picture puzzle on a 4 x 4
// board. A side panel offers four piece thumbs at a time, in a shuffled
// order; a piece dragged over its own place on the board snaps in, and the
// next piece takes the freed slot. When all sixteen lie in place the picture
// shows whole and the stage is won; three pictures, one per stage.
#include <array>
#include <vector>

#include "game/toolkit/ActivityFrame.h"
#include "game/toolkit/Nudge.h"

namespace eng {
class Sprite;
}

class JIgSaw : public ListenerLayer {
public:
    bool init() override;

private:
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

    void addPieces(int stage);
    // A piece in the panel, the arrow on its place.
    std::optional<NudgeStep> nextStep() const;
    bool canPick(int piece) const;
    void placePiece(int piece);
    void showWholePicture(int stage);

    // The frame over the board; touches wait while it runs an action.
    eng::Sprite* topPanel = nullptr;
    eng::Sprite* sidePanel = nullptr;
    eng::Sprite* board = nullptr;
    // Tag 1 marks a placed piece's thumb.
    std::array<eng::Sprite*, 16> pieceThumbs{};
    std::array<eng::Sprite*, 16> pieces{};
    // The side panel's four slots (the rest stay at the origin).
    std::array<eng::Vec2, 16> thumbSlots{};
    std::array<eng::Vec2, 16> pieceTargets{};
    std::vector<int> pieceOrder;
    // The piece being dragged, -1 for none.
    int selectedPiece = -1;
    // Position in pieceOrder of the last piece offered.
    int offeredCount = 3;
};
