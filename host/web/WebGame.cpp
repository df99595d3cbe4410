#include "host/web/WebGame.h"

#include <SDL2/SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/sdl/SdlMixerBackend.h"
#include "engine/core/Director.h"
#include "engine/render/sdl/RenderDevice.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/services/FileUtils.h"
#include "engine/services/KeyValueStore.h"
#include "host/shared/AssetSearch.h"
#include "host/shared/LaunchOptions.h"

using eng::Director;

namespace {
// A stall (a tab in the background, a slow frame) must not make the game jump.
constexpr double kLongestFrame = 0.1;
}  // namespace

WebGame::WebGame(std::ostream& errors) : err(errors) {}

bool WebGame::start(std::optional<int> level) {
    LaunchOptions options;
    if (!setUpAssetSearchPath(options, "", err)) return false;
    // What the game writes besides the store (a shared picture) has no use
    // after the page is gone.
    eng::FileUtils::instance().setWritablePath("/tmp/");

    eng::RenderDevice::install();
    if (!openDrawing()) return false;
    followCanvasSize();

    // The browser lets sound play from the first touch or key on (SDL
    // resumes its audio context then).
    auto mixer = std::make_unique<eng::SdlMixerBackend>();
    if (mixer->isOpen()) {
        eng::AudioEngine::instance().setBackend(std::move(mixer));
    } else {
        err << "cradle: no sound in this browser; playing on silently\n";
    }

    eng::KeyValueStore::instance().open(BrowserStore::storePath());
    HostBridge::install(&host);
    app.start(static_cast<uint32_t>(emscripten_random() * 4294967295.0), level);
    lastFrame = emscripten_get_now();
    store.writeThroughIfChanged();
    return true;
}

bool WebGame::openDrawing() {
    eng::RenderDeviceOptions o;
    o.headless = false;
    // page.css sizes the canvas to the window; SDL follows it on resize.
    o.resizable = true;
    o.colourOnly = true;
    o.width = std::max(1, EM_ASM_INT(return window.innerWidth));
    o.height = std::max(1, EM_ASM_INT(return window.innerHeight));
    std::string problem;
    if (!eng::RenderDevice::instance().open(o, &problem)) {
        err << "cradle: cannot draw in this browser: " << problem << '\n';
        return false;
    }
    return true;
}

void WebGame::frame() {
    double now = emscripten_get_now();
    double dt = std::clamp((now - lastFrame) / 1000.0, 0.0, kLongestFrame);
    lastFrame = now;
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    if (inBackground) return;
    Director::getInstance()->mainLoop(static_cast<float>(dt));
    if (Director::getInstance()->isAnimating() && !drawingGone) drawFrame();
    store.writeThroughIfChanged();
    frameWork += emscripten_get_now() - now;
    ++framesWorked;
    ++frames;
}

double WebGame::takeMeanFrameWork() {
    double mean = framesWorked > 0 ? frameWork / framesWorked : 0;
    frameWork = 0;
    framesWorked = 0;
    return mean;
}

void WebGame::handle(const SDL_Event& e) {
    if (e.type == SDL_WINDOWEVENT &&
        (e.window.event == SDL_WINDOWEVENT_RESIZED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
        followCanvasSize();
        return;
    }
    // The tab's visibility comes from page.js (pageHidden), in time to save.
    if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_HIDDEN || e.window.event == SDL_WINDOWEVENT_SHOWN))
        return;
    input.handle(e);
}

void WebGame::pageHidden(bool hidden) {
    if (hidden && !inBackground) {
        inBackground = true;
        app.applicationDidEnterBackground();
        eng::KeyValueStore::instance().flush();
        BrowserStore::writeThrough();
    } else if (!hidden && inBackground) {
        inBackground = false;
        app.applicationWillEnterForeground();
        lastFrame = emscripten_get_now();
    }
}

void WebGame::drawingLost() { drawingGone = true; }

bool WebGame::drawingRestored() {
    if (!drawingGone) return true;
    // The old context's textures, buffers and shaders are gone with it: the
    // window and renderer are made again, as at the start, and every texture
    // is uploaded again on its next draw.
    if (!openDrawing()) return false;
    drawingGone = false;
    drawableWidth = drawableHeight = windowWidth = windowHeight = 0;
    followCanvasSize();
    return true;
}

// The canvas in drawable pixels (window size times the pixel ratio); the
// game refits its design area to every new shape, as the desktop window does.
void WebGame::followCanvasSize() {
    auto& device = eng::RenderDevice::instance();
    int pw = 0, ph = 0, ww = 0, wh = 0;
    SDL_GetRendererOutputSize(device.getSdlRenderer(), &pw, &ph);
    SDL_GetWindowSize(device.getWindow(), &ww, &wh);
    if (pw <= 0 || ph <= 0 || ww <= 0 || wh <= 0) return;
    if (pw == drawableWidth && ph == drawableHeight && ww == windowWidth && wh == windowHeight) return;
    bool launched = drawableWidth > 0;
    drawableWidth = pw;
    drawableHeight = ph;
    windowWidth = ww;
    windowHeight = wh;
    input.setPixelRatio(static_cast<float>(pw) / static_cast<float>(ww), static_cast<float>(ph) / static_cast<float>(wh));
    Director::getInstance()->setFrameSize(static_cast<float>(pw), static_cast<float>(ph));
    if (launched) AppDelegate::fitDesignArea({static_cast<float>(pw), static_cast<float>(ph)});
}

void WebGame::setResolution(double scale) { resolution = std::clamp(scale, 0.25, 1.0); }

// SDL keeps the canvas at the device's pixels (it sets them again on every
// resize); the frame goes into a buffer of the chosen share of them.
void WebGame::fitDrawingBuffer() {
    int width = drawableWidth, height = drawableHeight;
    if (resolution < 1) {
        width = std::max(1, static_cast<int>(std::lround(drawableWidth * resolution)));
        height = std::max(1, static_cast<int>(std::lround(drawableHeight * resolution)));
    }
    int shownWidth = 0, shownHeight = 0;
    emscripten_get_canvas_element_size("#canvas", &shownWidth, &shownHeight);
    if (shownWidth != width || shownHeight != height) emscripten_set_canvas_element_size("#canvas", width, height);
    if (eng::SdlRenderer* renderer = eng::RenderDevice::instance().getRenderer()) renderer->setWindowBuffer(width, height);
}

void WebGame::drawFrame() {
    fitDrawingBuffer();
    eng::SdlRenderer* renderer = eng::RenderDevice::instance().getRenderer();
    renderer->beginFrame(Director::getInstance()->getClearColor());
    Director::getInstance()->drawScene(*renderer);
    renderer->flush();
    renderer->endFrame();
}
