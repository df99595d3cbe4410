#pragma once
// Small helpers shared by level 1 and its three food popups.
#include <string>

#include "engine/actions/Animation.h"
#include "engine/core/Node.h"

namespace food {

// A numbered picture: numbered("ME_Bread", 2) is "ME_Bread2.png".
inline std::string numbered(const char* stem, int n) { return stem + std::to_string(n) + ".png"; }

// The middle of a node's own picture, in its own space: where children that
// sit "at its centre" go.
inline eng::Vec2 centreOf(const eng::Node* node) {
    eng::Size s = node->getContentSize();
    return {s.width / 2, s.height / 2};
}

// Swaps a sprite's picture as a one-frame animation of 0.1 s, so the node
// counts as busy for that moment.
inline eng::Animate* showPicture(const std::string& file) {
    eng::Animation* animation = eng::Animation::create();
    animation->addSpriteFrameWithFile(file);
    animation->setDelayPerUnit(0.1f);
    return eng::Animate::create(animation);
}

}  // namespace food
