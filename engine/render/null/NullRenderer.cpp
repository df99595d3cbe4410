/*
 * Backs render textures with pictures in ordinary memory. createTarget() hands out a blank
 * picture, beginTarget() and endTarget() keep a stack of bound ones, and clear() and readPixels()
 * act on its top entry. An entry remembers how many clips were pushed before it, so ending it
 * restores the outer ones.
 */
#include "engine/render/null/NullRenderer.h"

#include <algorithm>
#include <cmath>

namespace eng {

class NullRenderer::Target : public BackendTexture {
public:
    Target(NullRenderer* drawnBy, int width, int height)
        : renderer(drawnBy), alive(drawnBy->alive), picture(Image::blank(width, height)) {}
    Renderer* owner() const override { return alive.expired() ? nullptr : renderer; }
    int width() const override { return picture.width; }
    int height() const override { return picture.height; }
    Image& pixels() { return picture; }

private:
    NullRenderer* renderer;
    std::weak_ptr<char> alive;
    Image picture;
};

std::shared_ptr<BackendTexture> NullRenderer::createTarget(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    ++counts.targetsMade;
    return std::make_shared<Target>(this, width, height);
}

bool NullRenderer::beginTarget(BackendTexture& target) {
    // Must pass before the cast: the textures this renderer owns are the ones its createTarget()
    // made.
    if (target.owner() != this) return false;
    targets.push_back({static_cast<Target*>(&target), clipStack.size()});
    batchBroken = true;
    return true;
}

void NullRenderer::endTarget() {
    if (targets.empty()) return;
    // Drops clips the target left pushed: begun at 2 clips and ended at 3, the stack returns to 2.
    clipStack.resize(targets.back().clipBase);
    targets.pop_back();
    batchBroken = true;
}

void NullRenderer::clear(const Color4F& c) {
    if (targets.empty()) return;
    ++counts.clears;
    // Clamped before the cast so that 1.5 gives 255 instead of wrapping; 0.5 gives 128.
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    targets.back().target->pixels().fill({byte(c.r), byte(c.g), byte(c.b), byte(c.a)});
}

bool NullRenderer::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (targets.empty()) return false;
    const Image& picture = targets.back().target->pixels();
    rgba = picture.rgba;
    width = picture.width;
    height = picture.height;
    return true;
}

}  // namespace eng
