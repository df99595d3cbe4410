#include "engine/widgets/RenderTexture.h"

#include <algorithm>

#include "engine/core/Image.h"
#include "engine/core/Sprite.h"
#include "engine/core/Texture2D.h"
#include "engine/render/Renderer.h"

namespace eng {

RenderTexture* RenderTexture::create(int width, int height) {
    auto* rt = new RenderTexture();
    rt->autorelease();
    rt->initWithSize(width, height);
    return rt;
}

void RenderTexture::initWithSize(int w, int h) {
    width = std::max(1, w);
    height = std::max(1, h);
    texture = Texture2D::createWithBackend(width, height, nullptr);
    texture->retain();
    // Without a renderer (logged) the texture stays blank and draws nothing.
    ensureTarget();
    sprite = Sprite::createWithTexture(texture);
    anchorPoint = {0.5f, 0.5f};
    setContentSize({static_cast<float>(width), static_cast<float>(height)});
    sprite->setPosition(width * 0.5f, height * 0.5f);
    addChild(sprite);
}

RenderTexture::~RenderTexture() {
    end();
    if (texture) texture->release();
}

Renderer* RenderTexture::ensureTarget() {
    Renderer* renderer = Renderer::forRenderTextures();
    if (!renderer) return nullptr;
    if (target && target->owner() == renderer) return renderer;
    // A first use, or the device was reopened and the old pixels are gone.
    target = renderer->createTarget(width, height);
    texture->setBackendTexture(target);
    return target ? renderer : nullptr;
}

Renderer* RenderTexture::getRenderer() const { return target ? target->owner() : nullptr; }

void RenderTexture::begin() {
    if (drawing) return;
    Renderer* renderer = ensureTarget();
    if (!renderer || !renderer->beginTarget(*target)) return;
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
    return readPixels(image.rgba) && image.savePngWithoutAlpha(pngPath);
}

}  // namespace eng
