#pragma once
// Read-only questions about the running scene, answered in visible-area
// units (world coordinates after the design-area fit): what the automation
// queries print and the checks compare.
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Types.h"

namespace eng {
class Node;
class Scene;
}  // namespace eng

namespace scene_queries {

// The class of the scene's own layer (its first game layer), or empty.
std::string sceneLayerName(const eng::Scene* scene);

struct FoundNode {
    eng::Rect box;  // bounding box in world units
    int opacity = 255;
    bool visible = true;  // it and every ancestor
    int tag = -1;
};
// Every node showing `image`, in tree order. A menu item or button is one
// node: the pictures it shows as children are not listed again.
std::vector<FoundNode> findImage(const eng::Scene* scene, const std::string& image);

// NAME and TAG of every game layer below the scene's own layer, in tree
// order, leaving out the level-complete panel and hint layers.
std::vector<std::pair<std::string, int>> popups(const eng::Scene* scene);
// The NAME of the last of them (the one drawn on top), or empty.
std::string topPopup(const eng::Scene* scene);

struct HintMark {
    bool isHand = false;  // otherwise an arrow
    eng::Vec2 point;      // world units
    bool rubs = false;    // a hand rubbing to and fro: the work there goes on
    eng::Rect box;        // all of the hand or arrow shown, world units
};
// Tap hands (their fingertips) and arrows (their resting points) being
// shown on screen now.
std::vector<HintMark> shownHints(const eng::Scene* scene);

// The node tree as JSON: class, name, tag, position, size, scale, rotation,
// opacity, visible, z, resource, box (world centre and size) and children.
nlohmann::ordered_json dumpTree(const eng::Node* root);

}  // namespace scene_queries
