#include "game/baby/PieceOrder.h"

#include "engine/services/Random.h"

std::vector<int> shuffledPieceOrder(int count) {
    std::vector<int> order;
    for (int i = 0; i < count; ++i) order.push_back(i);
    eng::Random& random = eng::Random::shared();
    // At i = count the drawn number can no longer be above i: it always ends.
    for (int i = 0; random.intInclusive(1, count) > i; ++i) random.shuffle(order);
    return order;
}
