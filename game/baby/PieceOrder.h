#pragma once
// The order in which the playroom's side panels offer their pieces (the
// jigsaw's sixteen, the shadow match's five), and the nudge that shows the
// next one to its place.
#include <optional>
#include <span>
#include <vector>

#include "game/toolkit/Nudge.h"

namespace eng {
class Sprite;
}

// 0..count-1 shuffled with the shared generator a few times: before the i-th
// shuffle a number from 1..count is drawn, and the shuffling stops once it is
// not above i. So it shuffles at least once and at most `count` times.
std::vector<int> shuffledPieceOrder(int count);

// The first piece offered in `order` that still waits in the panel (or the
// one in the hand, `inHand`, until it lies in place), with the arrow on its
// place; a thumb tagged `placedTag` lies in place.
std::optional<NudgeStep> nextPieceStep(std::span<eng::Sprite* const> thumbs, std::span<const eng::Vec2> places,
                                       const std::vector<int>& order, int inHand, int placedTag);

// Where the arrow rests over a piece's place: half its reach above it, so
// that a piece put with its centre anywhere from the arrow's middle down to
// where its tip reaches, give or take 20, still covers the place.
eng::Vec2 arrowOverPlace(eng::Vec2 place);
