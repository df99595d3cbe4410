#include "engine/widgets/RenderTexture.h"

#include <algorithm>

#include "engine/core/Sprite.h"
#include "engine/core/Texture2D.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SdlRenderer.h"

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
    // Without a device (logged) the texture stays blank and draws nothing.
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

bool RenderTexture::ensureTarget() {
    if (target && target->get()) return true;
    RenderDevice& device = RenderDevice::instance();
    if (!device.ensureOpen()) return false;
    // A first use, or the device was reopened and the old pixels are gone.
    target = device.getRenderer()->createTargetTexture(width, height);
    texture->setBackendTexture(target);
    return target != nullptr;
}

void RenderTexture::begin() {
    if (drawing || !ensureTarget()) return;
    SdlRenderer* renderer = RenderDevice::instance().getRenderer();
    renderer->pushTarget(target->get(), width, height, 1);
    previousRenderer = Renderer::current();
    Renderer::setCurrent(renderer);
    drawing = true;
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    clear(r, g, b, a);
}

void RenderTexture::clear(float r, float g, float b, float a) {
    if (!ensureTarget()) return;
    SdlRenderer* renderer = RenderDevice::instance().getRenderer();
    if (drawing) {
        renderer->clear({r, g, b, a});
        return;
    }
    renderer->pushTarget(target->get(), width, height, 1);
    renderer->clear({r, g, b, a});
    renderer->popTarget();
}

void RenderTexture::end() {
    if (!drawing) return;
    drawing = false;
    if (SdlRenderer* renderer = RenderDevice::instance().getRenderer()) {
        renderer->flush();
        renderer->popTarget();
    }
    Renderer::setCurrent(previousRenderer);
    previousRenderer = nullptr;
}

bool RenderTexture::readPixels(std::vector<uint8_t>& rgba) {
    if (!ensureTarget()) return false;
    SdlRenderer* renderer = RenderDevice::instance().getRenderer();
    renderer->pushTarget(target->get(), width, height, 1);
    int w = 0, h = 0;
    bool ok = renderer->readPixels(rgba, w, h);
    renderer->popTarget();
    return ok;
}

bool RenderTexture::saveToFile(const std::string& pngPath) {
    std::vector<uint8_t> rgba;
    return readPixels(rgba) && SdlRenderer::savePngWithoutAlpha(pngPath, rgba, width, height);
}

}  // namespace eng
