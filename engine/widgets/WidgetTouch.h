#pragma once
// Checks shared by the touchable widgets (menus, buttons, scroll views).
#include "engine/core/Node.h"

namespace eng {

// A widget under a hidden parent is off screen for the child playing, so it
// takes no touches either.
inline bool isVisibleWithAncestors(const Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

}  // namespace eng
