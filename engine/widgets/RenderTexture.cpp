/*
 * Draws nodes into an offscreen target and reads the pixels back. ensureTarget() makes that target
 * on first use, and again when the current renderer no longer owns it. begin() and end() bracket a
 * drawing by swapping the current renderer, while clear() and readPixels() open and close the
 * target themselves outside such a bracket. Pixels outlive a closed device only if keepAllPixels()
 * ran first: it leaves a copy on the texture, which the next new target starts from.
 */
#include "engine/widgets/RenderTexture.h"

#include <algorithm>

#include "engine/core/Image.h"
#include "engine/core/Sprite.h"
#include "engine/core/Texture2D.h"
#include "engine/render/Renderer.h"

namespace eng {
namespace {

// Every render texture alive, in the order they were made.
std::vector<RenderTexture*>& liveRenderTextures() {
    // Holds plain pointers and owns nothing, so the destructor must take each one out.
    static std::vector<RenderTexture*> live;
    return live;
}

}  // namespace

RenderTexture* RenderTexture::create(int width, int height) {
    auto* rt = new RenderTexture();
    rt->autorelease();
    rt->initWithSize(width, height);
    return rt;
}

void RenderTexture::initWithSize(int w, int h) {
    // Sizes below 1 are raised, so create(0, -5) makes a 1 by 1 picture.
    width = std::max(1, w);
    height = std::max(1, h);
    texture = Texture2D::createWithBackend(width, height, nullptr);
    texture->retain();
    liveRenderTextures().push_back(this);
    // Without a renderer (logged) the texture stays blank and draws nothing.
    ensureTarget();
    sprite = Sprite::createWithTexture(texture);
    anchorPoint = {0.5f, 0.5f};
    setContentSize({static_cast<float>(width), static_cast<float>(height)});
    // A 200 by 100 picture puts the sprite at (100, 50), the middle of the content.
    sprite->setPosition(width * 0.5f, height * 0.5f);
    addChild(sprite);
}

RenderTexture::~RenderTexture() {
    auto& live = liveRenderTextures();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // Does nothing unless destroyed in mid-drawing, when the previous renderer must come back.
    end();
    if (texture) texture->release();
}

Renderer* RenderTexture::ensureTarget() {
    Renderer* renderer = Renderer::forRenderTextures();
    if (!renderer) return nullptr;
    if (target && target->owner() == renderer) return renderer;
    // A first use, or the device was reopened and the old pixels are gone
    // (but for those kept, which the new target starts from).
    target = renderer->createTarget(width, height);
    // Set even when null, so the texture lets go of the old target.
    texture->setBackendTexture(target);
    if (!target) return nullptr;
    restoreKeptPixels(*renderer);
    return renderer;
}

void RenderTexture::restoreKeptPixels(Renderer& renderer) {
    std::shared_ptr<const Image> kept = texture->getKeptPixels();
    if (!kept) return;
    // Drawn from now on as the target, not as the kept picture.
    texture->setKeptPixels(nullptr);
    // A kept picture of another size is dropped, not stretched.
    if (kept->width != width || kept->height != height || !renderer.beginTarget(*target)) return;
    Texture2D* picture = Texture2D::createWithImage("kept pixels", *kept);
    const Color4B white{255, 255, 255, 255};
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // Row 0 of the picture is the target's top.
    const Vertex corners[4] = {
        {{0, 0}, white, {0, 1}}, {{w, 0}, white, {1, 1}}, {{0, h}, white, {0, 0}}, {{w, h}, white, {1, 0}}};
    renderer.clear({0, 0, 0, 0});
    renderer.drawQuad(picture, corners, BlendFunc::DISABLE);
    renderer.flush();
    renderer.endTarget();
}

void RenderTexture::keepAllPixels() {
    for (RenderTexture* rt : liveRenderTextures()) {
        // Without the getRenderer() check, readPixels() would make a new target just to copy it.
        if (rt->drawing || !rt->getRenderer()) continue;
        auto pixels = std::make_shared<Image>();
        pixels->width = rt->width;
        pixels->height = rt->height;
        if (rt->readPixels(pixels->rgba)) rt->texture->setKeptPixels(std::move(pixels));
    }
}

Renderer* RenderTexture::getRenderer() const { return target ? target->owner() : nullptr; }

void RenderTexture::begin() {
    // A second begin() is ignored, as it would overwrite previousRenderer; one end() closes both.
    if (drawing) return;
    Renderer* renderer = ensureTarget();
    if (!renderer || !renderer->beginTarget(*target)) return;
    // Saved only once the target has opened, so a failed begin() changes nothing and its end()
    // returns early. Nested render textures must end in reverse order to restore the right
    // renderer.
    previousRenderer = Renderer::current();
    Renderer::setCurrent(renderer);
    drawing = true;
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    clear(r, g, b, a);
}

void RenderTexture::clear(float r, float g, float b, float a) {
    if (drawing) {
        // ensureTarget() is not used here, since it could replace the target in mid-drawing.
        if (Renderer* renderer = target->owner()) renderer->clear({r, g, b, a});
        return;
    }
    Renderer* renderer = ensureTarget();
    if (!renderer || !renderer->beginTarget(*target)) return;
    renderer->clear({r, g, b, a});
    renderer->endTarget();
}

void RenderTexture::end() {
    if (!drawing) return;
    drawing = false;
    // The renderer that began it, unless it has gone meanwhile.
    if (Renderer* renderer = target->owner()) renderer->endTarget();
    Renderer::setCurrent(previousRenderer);
    previousRenderer = nullptr;
}

bool RenderTexture::readPixels(std::vector<uint8_t>& rgba) {
    if (drawing) {
        Renderer* renderer = target->owner();
        int w = 0, h = 0;
        return renderer && renderer->readPixels(rgba, w, h);
    }
    Renderer* renderer = ensureTarget();
    if (!renderer || !renderer->beginTarget(*target)) return false;
    int w = 0, h = 0;
    bool ok = renderer->readPixels(rgba, w, h);
    renderer->endTarget();
    return ok;
}

bool RenderTexture::saveToFile(const std::string& pngPath) {
    Image image;
    image.width = width;
    image.height = height;
    // A failed read stops here, before anything is written.
    return readPixels(image.rgba) && image.savePngWithoutAlpha(pngPath);
}

}  // namespace eng
