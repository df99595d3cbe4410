#pragma once
// The thought bubble over a head, in which the mother or the baby shows what
// she wishes for: the bubble grows with the wish's picture in it, stays,
// shrinks, and then the level answers the wish (a tool comes in or a popup
// opens). Some wishes come without a bubble: it stays hidden for them, with
// the same timing. Each level keeps its own place, pictures and timing.
#include <functional>
#include <string>

#include "engine/core/Types.h"

namespace eng {
class Node;
class Sprite;
}  // namespace eng

// Seconds the bubble takes to grow, stays in full and takes to shrink, and
// then waits shrunk before the wish is answered.
struct ThoughtTiming {
    float grow;
    float stay;
    float shrink;
    float waitShrunk = 0;
};

class ThoughtBubble {
public:
    // Adds the bubble, hidden, to `parent` with its tail at `tail`, holding
    // `picture` `pictureFromCentre` off its centre.
    void addTo(eng::Node* parent, eng::Vec2 tail, const std::string& picture, eng::Vec2 pictureFromCentre = {});
    // The child sees the wish: `picture` in the bubble (the bubble left hidden
    // unless `shown`); `answer` runs once the bubble is gone.
    void showWish(const std::string& picture, bool shown, const ThoughtTiming& timing, std::function<void()> answer);
    // The picture in the bubble, for what a wish lays over it.
    eng::Sprite* picture() const { return inside; }

private:
    eng::Sprite* bubble = nullptr;
    eng::Sprite* inside = nullptr;
};
