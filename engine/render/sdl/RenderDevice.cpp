#include "engine/render/sdl/RenderDevice.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/core/Director.h"
#include "engine/core/Texture2D.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/services/Log.h"

namespace eng {
namespace {

constexpr const char* kDriver = "opengles2";

// The drawing context the game is made for: RGBA8888, depth 24, stencil 8,
// no multisampling, on OpenGL ES 2; RGB888 alone when `colourOnly`.
void setContextAttributes(bool colourOnly = false) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, colourOnly ? 0 : 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, colourOnly ? 0 : 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, colourOnly ? 0 : 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
}

}  // namespace

void RenderDevice::install() {
    Renderer::installDevice({[]() -> Renderer* {
                                 RenderDevice& device = instance();
                                 return device.ensureOpen() ? device.getRenderer() : nullptr;
                             },
                             []() -> Renderer* { return instance().getRenderer(); }});
}

RenderDevice& RenderDevice::instance() {
    // Never destroyed: tearing GL down from a static destructor can run after
    // the driver's own exit handlers. Hosts call close() before they quit.
    static RenderDevice* device = new RenderDevice();
    return *device;
}

void RenderDevice::setOptions(const RenderDeviceOptions& o) {
    options = o;
    lazyOpenFailed = false;
}

bool RenderDevice::fail(const std::string& message, std::string* error) {
    lastError = message;
    if (error) *error = message;
    log("%s", message.c_str());
    return false;
}

bool RenderDevice::startVideo(const RenderDeviceOptions& o, std::string* error) {
    if (videoStarted) return true;
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (o.headless && (!chosen || !*chosen)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return fail(std::string("cannot start SDL video: ") + SDL_GetError(), error);
    setContextAttributes();
    // Loaded once and kept: unloading Mesa's driver loses track of memory it
    // never frees, and reopening the device stays cheap.
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
        std::string message = std::string("cannot load OpenGL ES: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail(message, error);
    }
    videoStarted = true;
    return true;
}

bool RenderDevice::open(const RenderDeviceOptions& o, std::string* error) {
    close();
    if (!startVideo(o, error)) return false;
    const std::string driver = o.forcedDriver.empty() ? kDriver : o.forcedDriver;
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
    // Naming a driver turns SDL's own command batching off unless asked for;
    // nothing else talks to GL behind SDL's back, so keep it on.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    setContextAttributes(o.colourOnly);

    Size frame = Director::getInstance()->getFrameSize();
    int w = o.width > 0 ? o.width : static_cast<int>(std::lround(frame.width));
    int h = o.height > 0 ? o.height : static_cast<int>(std::lround(frame.height));
    Uint32 windowFlags = SDL_WINDOW_OPENGL | (o.headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (o.resizable) windowFlags |= SDL_WINDOW_RESIZABLE;
    window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(1, w),
                              std::max(1, h), windowFlags);
    if (!window) return fail(std::string("cannot create the window: ") + SDL_GetError(), error);

    Uint32 rendererFlags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
    if (o.vsync) rendererFlags |= SDL_RENDERER_PRESENTVSYNC;
    sdlRenderer = SDL_CreateRenderer(window, -1, rendererFlags);
    if (!sdlRenderer) {
        std::string message = std::string("Cradle needs OpenGL ES 2 drawing (SDL opengles2 renderer); "
                                          "none could be created: ") + SDL_GetError();
        destroyWindowAndRenderer();
        return fail(message, error);
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdlRenderer, &info);
    const char* name = info.name ? info.name : "an unknown renderer";
    if (std::strcmp(name, kDriver) != 0) {
        std::string message = std::string("Cradle needs OpenGL ES 2 drawing (SDL opengles2 renderer); got ") + name +
                              ": it lacks the custom blend modes that erasing and additive drawing need";
        destroyWindowAndRenderer();
        return fail(message, error);
    }
    renderer = std::make_shared<SdlRenderer>(sdlRenderer);
    lastError.clear();
    return true;
}

bool RenderDevice::ensureOpen(std::string* error) {
    if (isOpen()) return true;
    if (lazyOpenFailed) {
        if (error) *error = lastError;
        return false;
    }
    if (open(options, error)) return true;
    lazyOpenFailed = true;
    return false;
}

void RenderDevice::close() {
    lazyOpenFailed = false;
    if (renderer) {
        if (Renderer::current() == renderer.get()) Renderer::setCurrent(nullptr);
        // Destroyed while the renderer still exists; textures held outside
        // the cache (render textures) just stop owning theirs, which SDL
        // frees with the renderer below.
        TextureCache::instance().releaseBackendTextures();
        renderer.reset();
    }
    destroyWindowAndRenderer();
}

void RenderDevice::destroyWindowAndRenderer() {
    if (sdlRenderer) SDL_DestroyRenderer(std::exchange(sdlRenderer, nullptr));
    if (window) SDL_DestroyWindow(std::exchange(window, nullptr));
}

}  // namespace eng
