#pragma once
// The one drawing device: SDL's video, a window and an OpenGL ES 2 renderer
// (SDL's `opengles2` driver). The window host opens it at start-up; headless
// runs open a hidden window on the offscreen video driver only when
// something needs pixels (a screenshot or a render texture), so scripts that
// never look at pixels run without any drawing at all.
//
// SDL's software renderer is refused: it has no custom blend modes, and the
// game's erasing stamps and additive effects depend on them.
#include <memory>
#include <string>

struct SDL_Renderer;
struct SDL_Window;

namespace eng {

class SdlRenderer;

struct RenderDeviceOptions {
    // A hidden window; the offscreen video driver unless the caller has
    // chosen one (SDL_VIDEODRIVER).
    bool headless = true;
    std::string title = "Cradle";
    // Window size in pixels; 0 takes the director's frame size.
    int width = 0, height = 0;
    bool resizable = false;
    bool vsync = false;
    // The window's buffer holds colour alone, without alpha, depth or
    // stencil: SDL's renderer draws with none of them, and a page's canvas
    // costs less memory and composing without them.
    bool colourOnly = false;
    // Asks SDL for another render driver; only tests use it, to check that a
    // driver without custom blend modes is refused.
    std::string forcedDriver;
};

class RenderDevice {
public:
    static RenderDevice& instance();
    // Makes it the device render textures are made with (Renderer::Device):
    // every host that draws with SDL calls it once at start.
    static void install();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    // The options ensureOpen() opens with (headless by default).
    void setOptions(const RenderDeviceOptions& options);
    const RenderDeviceOptions& getOptions() const { return options; }

    // Opens the window and renderer, closing any open ones first. On failure
    // returns false, fills `error` and logs the reason.
    bool open(const RenderDeviceOptions& options, std::string* error = nullptr);
    // Opens with the stored options unless already open. After a failed
    // attempt it does not retry (and log) again until setOptions() or close().
    bool ensureOpen(std::string* error = nullptr);
    // Drops every uploaded texture, the renderer and the window. SDL's video
    // and the GL library stay loaded for the life of the process: reopening
    // is then quick, and Mesa does not free everything on unload.
    void close();

    bool isOpen() const { return renderer != nullptr; }
    SdlRenderer* getRenderer() const { return renderer.get(); }
    SDL_Renderer* getSdlRenderer() const { return sdlRenderer; }
    SDL_Window* getWindow() const { return window; }
    const std::string& getLastError() const { return lastError; }

private:
    RenderDevice() = default;
    bool fail(const std::string& message, std::string* error);
    bool startVideo(const RenderDeviceOptions& o, std::string* error);
    void destroyWindowAndRenderer();

    RenderDeviceOptions options;
    bool videoStarted = false;
    bool lazyOpenFailed = false;
    std::string lastError;
    SDL_Window* window = nullptr;
    SDL_Renderer* sdlRenderer = nullptr;
    // Shared so that uploaded textures can tell, through a weak pointer,
    // whether the renderer that made them still exists.
    std::shared_ptr<SdlRenderer> renderer;
};

}  // namespace eng
