#pragma once
// One finger on the screen. Locations are kept in view pixels (top-left
// origin) and converted to world units (bottom-left origin) through the
// director's design-resolution fit on demand.
#include "engine/core/Types.h"

namespace eng {

class Node;

class Touch {
public:
    Touch() = default;
    Touch(int id, Vec2 viewPoint) : touchId(id), start(viewPoint), previous(viewPoint), current(viewPoint) {}

    int getId() const { return touchId; }
    void moveTo(Vec2 viewPoint) {
        previous = current;
        current = viewPoint;
    }

    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;
    // The last movement, in world units.
    Vec2 getDelta() const { return getLocation() - getPreviousLocation(); }
    Vec2 getLocationInView() const { return current; }
    Vec2 getPreviousLocationInView() const { return previous; }

private:
    int touchId = 0;
    Vec2 start, previous, current;
};

enum class KeyCode : int {
    KEY_NONE = 0,
    KEY_BACK = 6,
    KEY_ESCAPE = KEY_BACK,
    KEY_BACKSPACE = 7,
    KEY_ENTER = 35,
    KEY_SPACE = 59,
    KEY_F12 = 58,
};

// Passed to listeners; a handler may stop the event from reaching others.
class Event {
public:
    void stopPropagation() { stopped = true; }
    bool isStopped() const { return stopped; }
    Node* getCurrentTarget() const { return currentTarget; }
    void setCurrentTarget(Node* n) { currentTarget = n; }

private:
    bool stopped = false;
    Node* currentTarget = nullptr;
};

}  // namespace eng
