#pragma once
// Pictures an asset set may or may not have: numbered item families where
// only some numbers exist. A missing one is skipped, never shown as a
// stand-in, and leaves one log line where the game asked for it.
#include <string>

#include "engine/core/Types.h"

namespace eng {
class Node;
class Sprite;
}  // namespace eng

// A picture named from a pattern with two numbers ("DV_UseItem_%d_%d.png").
std::string pictureName(const char* pattern, int first, int second);
bool pictureExists(const std::string& file);

// A layer showing `first`, or `second` (if given) when `first` is missing,
// placed and added to the parent at z-order z. With neither picture the
// layer starts empty (nothing drawn), so a later item can still go on it.
eng::Sprite* createLayerFromEither(eng::Node* parent, const std::string& first, const std::string& second,
                                   eng::Vec2 position, int z);

// Shows `file` on the layer, made visible. A missing file changes nothing
// and is logged; returns whether the picture was put on.
bool putOnPicture(eng::Sprite* layer, const std::string& file);
