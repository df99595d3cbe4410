// The tests draw as the hosts do: render textures are made on SDL's device
// (off screen) unless a test chooses another renderer. Linked into every
// test binary that draws.
#include "engine/render/sdl/RenderDevice.h"

namespace {
const bool installed = [] {
    eng::RenderDevice::install();
    return true;
}();
}  // namespace
