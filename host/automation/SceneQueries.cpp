/*
 * Answers questions about a running scene without changing it: which layer it shows, where an
 * image is, which popups lie over it, what the hints point at, and a JSON dump of a node tree.
 * Most answers come from one recursive walk whose visitor picks out nodes by dynamic type or
 * resource name. Positions and boxes are given in world coordinates, so results from different
 * parents can be compared. The scene queries take a null scene and return an empty result, while
 * dumpTree needs a real node.
 */
#include "host/automation/SceneQueries.h"


#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <typeinfo>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Menu.h"
#include "engine/widgets/ProgressTimer.h"
#include "engine/widgets/SkeletonAnimation.h"
#include "game/shell/SettingPanel.h"
#include "game/toolkit/ActivityFrame.h"
#include "game/toolkit/HintAnimation.h"

using namespace eng;

namespace scene_queries {
namespace {

// Pre-order walk in drawing order; `visit` returns false to skip a subtree.
void walk(const Node* node, const std::function<bool(const Node*)>& visit) {
    // False skips only this node's children; its siblings are still visited, so a visitor cannot
    // end the whole walk early.
    if (!visit(node)) return;
    for (const Node* child : node->getChildren()) walk(child, visit);
}

bool visibleWithAncestors(const Node* node) {
    // One hidden ancestor is enough to hide the node. Opacity plays no part, so a fully
    // transparent node still counts as visible.
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

Rect worldBox(const Node* node) {
    const Node* parent = node->getParent();
    Rect box = node->getBoundingBox();
    // The bounding box is in the parent's coordinates, hence the parent's transform and not the
    // node's own, which would apply its position and scale twice. A root's box is taken as it is.
    return parent ? parent->getNodeToWorldTransform().applyToRect(box) : box;
}

// A picture a menu item or button shows as its child.
bool isWidgetPicture(const Node* node) {
    const Node* parent = node->getParent();
    return dynamic_cast<const Sprite*>(node) &&
           (dynamic_cast<const MenuItemImage*>(parent) || dynamic_cast<const Button*>(parent));
}

const GameLayer* sceneLayer(const Scene* scene) {
    if (!scene) return nullptr;
    // Looks at direct children only and takes the first match; layers deeper down are left to
    // popups().
    for (const Node* child : scene->getChildren())
        if (auto* layer = dynamic_cast<const GameLayer*>(child)) return layer;
    return nullptr;
}

std::string className(const Node* node) { return node->getClassName(); }

// Far beyond the screen: parked, not shown.
bool onOrNearScreen(Vec2 p) {
    Size s = Director::getInstance()->getVisibleSize();
    // Allows one full screen of margin on each side: with a width of 1000, x from -1000 to 2000
    // passes.
    return p.x >= -s.width && p.x <= 2 * s.width && p.y >= -s.height && p.y <= 2 * s.height;
}

double round2(double v) {
    double r = std::round(v * 100) / 100;
    // Turns negative zero into plain zero: -0.001 rounds to -0.0, which would otherwise reach the
    // dump with its sign.
    return r == 0 ? 0.0 : r;
}

}  // namespace

std::string sceneLayerName(const Scene* scene) {
    const GameLayer* layer = sceneLayer(scene);
    return layer ? layer->className() : std::string();
}

std::vector<FoundNode> findImage(const Scene* scene, const std::string& image) {
    std::vector<FoundNode> found;
    if (!scene) return found;
    walk(scene, [&](const Node* node) {
        // Hidden matches are reported too, with their visibility beside them, so the caller must
        // check it.
        if (node->getResourceName() == image && !isWidgetPicture(node))
            found.push_back({worldBox(node), node->getOpacity(), visibleWithAncestors(node), node->getTag()});
        return true;
    });
    return found;
}

std::vector<std::pair<std::string, int>> popups(const Scene* scene) {
    std::vector<std::pair<std::string, int>> out;
    const GameLayer* own = sceneLayer(scene);
    if (!own) return out;
    walk(own, [&](const Node* node) {
        if (node == own) return true;
        // Left out of the list, but the walk still goes on into their children.
        if (dynamic_cast<const SettingPanel*>(node) || dynamic_cast<const HintAnimation*>(node)) return true;
        if (auto* layer = dynamic_cast<const GameLayer*>(node)) out.emplace_back(layer->className(), layer->getTag());
        return true;
    });
    return out;
}

std::string topPopup(const Scene* scene) {
    std::vector<std::pair<std::string, int>> all = popups(scene);
    // The last one in drawing order, so a popup nested in another wins over the one holding it.
    // Hidden popups count as well.
    return all.empty() ? std::string() : all.back().first;
}

std::vector<HintMark> shownHints(const Scene* scene) {
    std::vector<HintMark> marks;
    if (!scene) return marks;
    walk(scene, [&](const Node* node) {
        auto* hint = dynamic_cast<const HintAnimation*>(node);
        if (!hint) return true;
        if (!visibleWithAncestors(hint)) return false;
        if (hint->isTapHandShowing()) {
            // The hint gives its points in its own coordinates, unlike its boxes, which are stored
            // unconverted. One hint can add two marks, the hand before the arrow.
            Vec2 p = hint->convertToWorldSpace(hint->tapHandPoint());
            if (onOrNearScreen(p)) marks.push_back({true, p, hint->isRubHandShowing(), hint->tapHandWorldBox()});
        }
        if (hint->isArrowShowing()) {
            Vec2 p = hint->convertToWorldSpace(hint->arrowRestPoint());
            if (onOrNearScreen(p)) marks.push_back({false, p, false, hint->arrowWorldBox()});
        }
        return false;
    });
    return marks;
}

namespace {

// A skeleton's tracks that play something: the current animation, whether
// it loops, and what waits behind it.
nlohmann::ordered_json skeletonTracks(const SkeletonAnimation& skeleton) {
    nlohmann::ordered_json tracks = nlohmann::ordered_json::array();
    for (int track = 0; track < SkeletonState::kTrackCount; ++track) {
        std::string current = skeleton.getCurrentAnimationName(track);
        // Idle tracks are dropped, so the entry's index may differ from its track number, which is
        // why that is written out.
        if (current.empty()) continue;
        tracks.push_back({{"track", track},
                          {"current", current},
                          {"loop", skeleton.isCurrentLooping(track)},
                          {"queued", skeleton.getQueuedAnimationNames(track)}});
    }
    return tracks;
}

}  // namespace

nlohmann::ordered_json dumpTree(const Node* node) {
    Rect box = worldBox(node);
    nlohmann::ordered_json children = nlohmann::ordered_json::array();
    for (const Node* child : node->getChildren()) children.push_back(dumpTree(child));
    nlohmann::ordered_json kindOwn = nlohmann::ordered_json::object();
    if (auto* skeleton = dynamic_cast<const SkeletonAnimation*>(node)) kindOwn["tracks"] = skeletonTracks(*skeleton);
    if (auto* bar = dynamic_cast<const ProgressTimer*>(node)) kindOwn["percentage"] = round2(bar->getPercentage());
    nlohmann::ordered_json out = {
        {"class", className(node)},
        {"name", node->getName()},
        {"tag", node->getTag()},
        {"position", {round2(node->getPositionX()), round2(node->getPositionY())}},
        {"size", {round2(node->getContentSize().width), round2(node->getContentSize().height)}},
        {"scale", {round2(node->getScaleX()), round2(node->getScaleY())}},
        {"rotation", round2(node->getRotation())},
        {"opacity", node->getOpacity()},
        {"visible", node->isVisible()},
        {"z", node->getLocalZOrder()},
        {"resource", node->getResourceName()},
    };
    // Keys keep the order they are added in, so these land after the common ones and before the
    // box and children.
    for (auto& [key, value] : kindOwn.items()) out[key] = value;
    // The centre comes first, not a corner: origin (10, 20) with size 100 by 40 gives 60, 40, 100,
    // 40.
    out["box"] = {round2(box.getMidX()), round2(box.getMidY()), round2(box.size.width), round2(box.size.height)};
    out["children"] = std::move(children);
    return out;
}

}  // namespace scene_queries
