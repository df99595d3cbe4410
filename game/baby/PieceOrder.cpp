#include "game/baby/PieceOrder.h"

#include "engine/core/Sprite.h"
#include "engine/services/Random.h"

std::vector<int> shuffledPieceOrder(int count) {
    std::vector<int> order;
    for (int i = 0; i < count; ++i) order.push_back(i);
    eng::Random& random = eng::Random::shared();
    // At i = count the drawn number can no longer be above i: it always ends.
    for (int i = 0; random.intInclusive(1, count) > i; ++i) random.shuffle(order);
    return order;
}

std::optional<NudgeStep> nextPieceStep(std::span<eng::Sprite* const> thumbs, std::span<const eng::Vec2> places,
                                       const std::vector<int>& order, int inHand, int placedTag) {
    for (int piece : order) {
        const eng::Sprite* thumb = thumbs[size_t(piece)];
        if (inHand != -1 && piece != inHand) continue;
        if (inHand == -1 && thumb->getOpacity() != 255) continue;
        if (thumb->getScaleX() == 0 || thumb->getTag() == placedTag) continue;
        NudgeStep step;
        step.thing = thumb;
        step.tap = thumb->getPosition();
        step.arrow = arrowOverPlace(places[size_t(piece)]);
        return step;
    }
    return std::nullopt;
}

// The arrow (80 tall) reaches 40 + 15 below its middle at the bottom of its
// bounce.
eng::Vec2 arrowOverPlace(eng::Vec2 place) { return place + eng::Vec2{0, 27.5f}; }
