#include "engine/render/Renderer.h"

namespace eng {

// The one place that picks the render textures' back end.
Renderer* Renderer::forRenderTextures() {
    if (chosenForTextures) return chosenForTextures;
    return installedDevice.open ? installedDevice.open() : nullptr;
}

Renderer* Renderer::openForRenderTextures() {
    if (chosenForTextures) return chosenForTextures;
    return installedDevice.ifOpen ? installedDevice.ifOpen() : nullptr;
}

}  // namespace eng
