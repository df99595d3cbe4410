/*
 * Builds a scene node out of a JSON and atlas pair and turns its current pose into textured quads
 * each time it is drawn. Creation goes through a process-wide cache, so nodes with equal files and
 * scale share one immutable SkeletonData while each keeps its own playback state. The constructor
 * measures the pose before any animation is set, and that box fixes the content size, the anchor
 * and the offset used in drawing. Page textures are retained in the order of the data's page list,
 * and drawing relies on that order to find them by index.
 */
#include "engine/widgets/SkeletonAnimation.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "engine/core/Texture2D.h"
#include "engine/render/Renderer.h"
#include "engine/services/AssetProblems.h"
#include "engine/services/Log.h"

namespace eng {
namespace {

using DataKey = std::tuple<std::string, std::string, float>;

std::map<DataKey, std::shared_ptr<const SkeletonData>>& dataCache() {
    static std::map<DataKey, std::shared_ptr<const SkeletonData>> cache;
    return cache;
}

// Failures are not kept (a later search path may mend them); each pair of
// files that fails is said once.
std::shared_ptr<const SkeletonData> loadShared(const std::string& json, const std::string& atlas, float scale) {
    // The scale is part of the key, so the same files at 1 and at 0.5 are two entries, each loaded
    // by itself.
    DataKey key{json, atlas, scale};
    auto& cache = dataCache();
    if (auto found = cache.find(key); found != cache.end()) return found->second;
    std::string error;
    std::shared_ptr<const SkeletonData> data = SkeletonData::load(json, atlas, scale, &error);
    if (!data) {
        // The report's key leaves the scale out, so one pair failing at two scales counts as the
        // same problem.
        reportAssetProblem(json + "\n" + atlas, "skeleton '%s' with atlas '%s' not loaded, showing nothing: %s",
                           json.c_str(), atlas.c_str(), error.c_str());
        return nullptr;
    }
    // The data is copied in, not moved, because the next line still returns it.
    cache.emplace(std::move(key), data);
    return data;
}

// Multiplies two channels as fractions of 255, rounded to nearest. The product is computed as int,
// so it cannot overflow: 200 * 128 = 25600, plus 127, over 255 gives 100, and 255 * 255 stays 255.
uint8_t multiply(uint8_t a, uint8_t b) { return static_cast<uint8_t>((a * b + 127) / 255); }

}  // namespace

SkeletonAnimation* SkeletonAnimation::createWithJsonFile(const std::string& jsonFile, const std::string& atlasFile,
                                                         float scale) {
    // A failed load still yields a node, built on null data. The node is autoreleased, so a caller
    // that keeps it past the pool's drain must retain it or give it a parent.
    auto* node = new SkeletonAnimation(loadShared(jsonFile, atlasFile, scale), jsonFile);
    node->autorelease();
    return node;
}

SkeletonAnimation::SkeletonAnimation(std::shared_ptr<const SkeletonData> data, std::string json)
    : state(data), jsonFile(std::move(json)), loaded(data != nullptr) {
    // Set before measuring, which leaves the anchor alone when the pose has no quads or its box
    // has no area.
    anchorPoint = {0, 0};
    measureSetupPose();
    retainPageTextures();
    scheduleUpdate();
}

SkeletonAnimation::~SkeletonAnimation() {
    // Balances the one retain per page taken in retainPageTextures().
    for (Texture2D* texture : pageTextures) texture->release();
}

void SkeletonAnimation::purgeDataCache() { dataCache().clear(); }

void SkeletonAnimation::measureSetupPose() {
    const auto& quads = state.drawList();
    if (quads.empty()) return;
    // Starts from a real corner, not from zero, so a box that lies away from the origin is not
    // stretched to reach it.
    Vec2 low = quads.front().corners.front(), high = low;
    for (const SkeletonQuad& quad : quads) {
        for (const Vec2& corner : quad.corners) {
            low = {std::min(low.x, corner.x), std::min(low.y, corner.y)};
            high = {std::max(high.x, corner.x), std::max(high.y, corner.y)};
        }
    }
    // A box from (-50, -10) to (50, 190) gives size 100 by 200 and anchor (0.5, 0.05), which is
    // where the skeleton's origin lies in it. The anchor may fall outside 0 to 1 when the box does
    // not contain the origin.
    bounds = Rect(low, Size(high.x - low.x, high.y - low.y));
    setContentSize(bounds.size);
    if (bounds.size.width > 0 && bounds.size.height > 0)
        anchorPoint = {-low.x / bounds.size.width, -low.y / bounds.size.height};
}

// Held for the node's life, so a cache purge cannot pull a page from under it.
void SkeletonAnimation::retainPageTextures() {
    for (const std::string& page : state.data().pageTextures) {
        Texture2D* texture = TextureCache::instance().addImage(page);
        texture->retain();
        pageTextures.push_back(texture);
    }
}

Texture2D* SkeletonAnimation::textureFor(const std::string& page) const {
    // The position in the data's page list is also the index into pageTextures. An unlisted page
    // gives null, and draw() then skips that quad.
    const auto& pages = state.data().pageTextures;
    auto found = std::find(pages.begin(), pages.end(), page);
    return found == pages.end() ? nullptr : pageTextures[static_cast<size_t>(found - pages.begin())];
}

// Scheduled again on every entry: removal with clean-up drops the update.
void SkeletonAnimation::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void SkeletonAnimation::update(float dt) { state.update(dt); }

bool SkeletonAnimation::setAnimation(int track, const std::string& animation, bool loop) {
    return state.setAnimation(track, animation, loop);
}

bool SkeletonAnimation::addAnimation(int track, const std::string& animation, bool loop, float delay) {
    return state.addAnimation(track, animation, loop, delay);
}

std::string SkeletonAnimation::getCurrentAnimationName(int track) const { return state.currentAnimationName(track); }
bool SkeletonAnimation::isComplete(int track) const { return state.isComplete(track); }
std::vector<std::string> SkeletonAnimation::getAnimationNames() const { return state.animationNames(); }

void SkeletonAnimation::draw(Renderer& renderer, const AffineTransform& toWorld) {
    for (const SkeletonQuad& quad : state.drawList()) {
        Texture2D* texture = textureFor(quad.texture);
        if (!texture) continue;
        float tw = static_cast<float>(texture->getPixelsWide());
        float th = static_cast<float>(texture->getPixelsHigh());
        // Pixels become fractions of the page: a source from x 64 to 128 on a page 256 wide gives
        // u from 0.25 to 0.5.
        float u0 = quad.source.getMinX() / tw, u1 = quad.source.getMaxX() / tw;
        // Source rectangles count rows from the top; v grows downwards.
        float vTop = quad.source.getMinY() / th, vBottom = quad.source.getMaxY() / th;
        Color4B c{multiply(quad.color.r, color.r), multiply(quad.color.g, color.g), multiply(quad.color.b, color.b),
                  multiply(quad.color.a, opacity)};
        // The state lists corners round the quad (bl, br, tr, tl); the
        // renderer takes them row by row (bl, br, tl, tr).
        // Node space starts at the corner of the setup box.
        auto place = [&](Vec2 p) { return toWorld.apply(p - bounds.origin); };
        const auto& at = quad.corners;
        Vertex corners[4] = {
            {place(at[0]), c, {u0, vBottom}},
            {place(at[1]), c, {u1, vBottom}},
            {place(at[3]), c, {u0, vTop}},
            {place(at[2]), c, {u1, vTop}},
        };
        // Opacity went into the alpha channel alone, so the blend has to scale the colours by
        // alpha itself.
        renderer.drawQuad(texture, corners, BlendFunc::ALPHA_NON_PREMULTIPLIED);
    }
}

}  // namespace eng
