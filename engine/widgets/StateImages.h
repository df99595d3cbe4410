#pragma once
// The pictures of a widget with normal, pressed and disabled looks: child
// sprites of the widget, centred on it, one shown at a time. A state that
// has no picture of its own shows the normal one.
#include <array>

#include "engine/core/Ref.h"
#include "engine/core/Sprite.h"

namespace eng {

class StateImages {
public:
    enum State { Normal = 0, Pressed = 1, Disabled = 2 };

    // Replaces the picture of a state (null removes it). A sprite that
    // already has a parent is refused: it belongs to someone else.
    void set(Node* owner, State state, Sprite* image);
    Sprite* get(State state) const { return images[state].get(); }
    Size normalSize() const;
    void show(State state);
    void centreOn(const Size& ownerSize);
    void setOpacity(uint8_t opacity);
    void setColor(const Color3B& color);

private:
    std::array<RefPtr<Sprite>, 3> images;
    State shown = Normal;
};

}  // namespace eng
