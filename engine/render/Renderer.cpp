#include "engine/render/Renderer.h"

#include "engine/render/sdl/RenderDevice.h"
#include "engine/render/sdl/SdlRenderer.h"

namespace eng {

// The one place that picks the render textures' back end.
Renderer* Renderer::forRenderTextures() {
    if (chosenForTextures) return chosenForTextures;
    RenderDevice& device = RenderDevice::instance();
    return device.ensureOpen() ? device.getRenderer() : nullptr;
}

Renderer* Renderer::openForRenderTextures() {
    if (chosenForTextures) return chosenForTextures;
    return RenderDevice::instance().getRenderer();
}

}  // namespace eng
