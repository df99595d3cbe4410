#pragma once
// The order in which the playroom's side panels offer their pieces (the
// jigsaw's sixteen, the shadow match's five).
#include <vector>

// 0..count-1 shuffled with the shared generator a few times: before the i-th
// shuffle a number from 1..count is drawn, and the shuffling stops once it is
// not above i. So it shuffles at least once and at most `count` times.
std::vector<int> shuffledPieceOrder(int count);
