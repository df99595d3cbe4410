#include "host/desktop/WindowHost.h"

#include <SDL2/SDL.h>

#include <signal.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/sdl/SdlMixerBackend.h"
#include "engine/core/Director.h"
#include "engine/core/Image.h"
#include "engine/render/sdl/RenderDevice.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/services/FileUtils.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/Log.h"
#include "host/desktop/DataFolder.h"
#include "host/shared/AssetSearch.h"
#include "host/shared/LaunchOptions.h"
#include "host/desktop/OverlayPainter.h"
#include "host/desktop/Recorder.h"
#include "host/automation/SceneQueries.h"
#include "host/desktop/WindowProfile.h"
#include "host/desktop/WindowTest.h"

using eng::Director;

namespace {

constexpr int kDefaultWidth = 1365, kDefaultHeight = 768;
// A stall (a drag of the window, a debugger) must not make the game jump.
constexpr double kLongestFrame = 0.1;
// While recording, every frame is a script's frame.
constexpr double kRecordedFrame = 1.0 / 60;

bool isBackKey(SDL_Keycode key) { return key == SDLK_ESCAPE || key == SDLK_BACKSPACE || key == SDLK_AC_BACK; }

bool drawsOffScreenUnasked() {
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (chosen && *chosen) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

constexpr const char* kIconFile = "cradle_icon.png";

// SDL turns SIGTERM and SIGINT into a quit event; a closed terminal
// (SIGHUP), SIGQUIT and a closed output (SIGPIPE) end the window the same
// way: the loop ends, the recording gets its last frames and end line, the
// store its last save. A signal ignored at the start (nohup) stays ignored.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void onStopSignal(int signal) { stopSignal = signal; }

void endOnStopSignals() {
    for (int signal : {SIGHUP, SIGQUIT, SIGPIPE}) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

double secondsSince(Uint64 start) {
    return static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(SDL_GetPerformanceFrequency());
}

}  // namespace

bool isFullscreenKey(int32_t key, uint16_t modifiers) {
    bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
    return key == SDLK_F11 || (enter && (modifiers & KMOD_ALT) != 0);
}

WindowHost::WindowHost(LaunchOptions o, std::string binary, std::ostream& output, std::ostream& errors)
    : options(std::move(o)),
      binaryFolder(std::move(binary)),
      out(output),
      err(errors),
      host(options.adStandIns ? AdDisplay::StandIns : AdDisplay::Nothing) {
    // Log lines are passed on each frame (passOnLogAndHostCalls), not echoed.
    eng::Log::setEcho(false);
}

WindowHost::~WindowHost() { shutDown(); }

int WindowHost::run() {
    if (!options.windowTestFile.empty()) {
        test = std::make_unique<WindowTest>();
        std::string problem;
        if (!test->load(options.windowTestFile, problem)) {
            err << "cradle: " << problem << '\n';
            return 2;
        }
    }
    if (!prepareFolders()) return 2;
    if (!options.recordFile.empty()) {
        // The data folder's store too, not only one named with --store.
        if (sameFile(options.recordFile, storePath)) {
            err << "cradle: --record names the store " << storePath
                << ": the recording would take the place of the store\n";
            return 2;
        }
        recorder = std::make_unique<Recorder>();
        std::string problem;
        if (!recorder->open(options.recordFile, problem)) {
            err << "cradle: " << problem << '\n';
            return 2;
        }
        host.setEventHook([this](const std::string& command) { recorder->hostEvent(command); });
    } else if (test) {
        // A hook makes the host wait for a video's reward report, so that it
        // lands between two frames: a window test then plays the same way
        // however loaded the machine is.
        host.setEventHook([](const std::string&) {});
    }
    if (options.profile) profile = std::make_unique<WindowProfile>();
    endOnStopSignals();
    if (!openWindow()) return 2;
    startSound();
    startGame();
    playUntilClosed();
    if (profile) profile->report(err);
    int failures = test ? test->failures() : 0;
    shutDown();
    return failures > 0 ? 1 : 0;
}

// --- Start and end ----------------------------------------------------------

bool WindowHost::prepareFolders() {
    folder = dataFolder();
    std::string problem;
    if (folder.empty()) {
        if (!homeless.create(problem)) {
            err << "cradle: no home folder, and " << problem << '\n';
            return false;
        }
        folder = homeless.folder() + "/";
        err << "cradle: no home folder: progress is kept only until the game closes\n";
    }
    // A folder that cannot be made is reported with the store (startGame).
    makeFolder(folder, problem);
    eng::FileUtils::instance().setWritablePath(folder);
    storePath = options.storeFile.empty() ? folder + "store.json" : absolutePath(options.storeFile);
    return setUpAssetSearchPath(options, binaryFolder, err);
}

bool WindowHost::openWindow() {
    eng::RenderDeviceOptions o;
    o.headless = false;
    o.title = "Cradle";
    o.width = options.sizeGiven ? options.frameWidth : kDefaultWidth;
    o.height = options.sizeGiven ? options.frameHeight : kDefaultHeight;
    // A replay keeps one frame size, so a recorded window keeps its own.
    o.resizable = !recorder;
    o.vsync = true;
    eng::RenderDevice::install();
    auto& device = eng::RenderDevice::instance();
    std::string problem;
    if (!device.open(o, &problem)) {
        err << "cradle: cannot open a window: " << problem << "\n"
            << "cradle: without a display, play a script with --headless (see --help)\n";
        return false;
    }
    // Without a display SDL falls back to drawing off screen: a window no one
    // could see or close. Only an explicit SDL_VIDEODRIVER (the tests) wants that.
    if (drawsOffScreenUnasked()) {
        device.close();
        err << "cradle: no display found to open a window on\n"
            << "cradle: without a display, play a script with --headless (see --help)\n";
        return false;
    }
    setWindowIcon();
    painter = std::make_unique<OverlayPainter>(device.getSdlRenderer());
    if (!painter->hasText()) err << "cradle: no font at " << OverlayPainter::kFontPath << ": overlays show no text\n";
    followWindowSize();
    if (test) {
        SDL_Window* window = device.getWindow();
        test->setHooks({SDL_GetWindowID(window), [window](int w, int h) { SDL_SetWindowSize(window, w, h); },
                        [this](const std::string& file) { screenshotRequest = absolutePath(file); },
                        [this] { return adCloseInWindow(); },
                        [this](const std::string& command) {
                            if (recorder) recorder->query(command);
                        }});
    }
    return true;
}

void WindowHost::startSound() {
    auto mixer = std::make_unique<eng::SdlMixerBackend>();
    if (!mixer->isOpen()) {
        err << "cradle: the sound device cannot be opened; playing on silently"
            << (options.log ? "" : " (--log shows why)") << '\n';
        return;
    }
    eng::AudioEngine::instance().setBackend(std::move(mixer));
}

void WindowHost::startGame() {
    // Said once, up front; the store's own messages would then repeat it at
    // the first read and at every failing save.
    std::string problem = folderWriteProblem(storePath);
    if (!problem.empty()) {
        err << "cradle: progress will not be saved: " << problem << "; playing on\n";
        storeCannotSave = true;
    }
    eng::KeyValueStore::instance().open(storePath);
    uint32_t seed = options.seedGiven ? options.seed : AppDelegate::freshSeed();
    // The recording starts from the store as the game opened it: read once,
    // by the store's own reader, never the file again.
    if (recorder)
        recorder->writeHeader({drawableWidth, drawableHeight, seed, eng::KeyValueStore::instance().snapshot(),
                               options.level, options.assetFolder});
    HostBridge::install(&host);
    gameRunning = true;
    app.start(seed, options.level);
    // As a script's replay does, the first scene runs one frame before any
    // input can reach it.
    if (recorder) runGameFrame(kRecordedFrame);
}

void WindowHost::shutDown() {
    if (recorder) {
        recorder->finish();
        host.setEventHook(nullptr);
    }
    if (gameRunning) {
        gameRunning = false;
        Director::getInstance()->end();
        HostBridge::install(nullptr);
        passOnLogAndHostCalls();
    }
    // Text textures go before the renderer that made them.
    painter.reset();
    // SDL itself stays loaded (no SDL_Quit): Mesa's GL driver does not free
    // everything when it is unloaded. The sound device is let go.
    eng::RenderDevice::instance().close();
    eng::AudioEngine::instance().setBackend(nullptr);
}

// --- The loop ---------------------------------------------------------------

void WindowHost::playUntilClosed() {
    Director* director = Director::getInstance();
    running = true;
    Uint64 lastFrame = SDL_GetPerformanceCounter();
    while (running) {
        Uint64 frameStart = SDL_GetPerformanceCounter();
        double frameCpu = profile ? processCpuSeconds() : 0;
        double dt = std::min(kLongestFrame, static_cast<double>(frameStart - lastFrame) /
                                                static_cast<double>(SDL_GetPerformanceFrequency()));
        lastFrame = frameStart;
        if (recorder) dt = kRecordedFrame;

        if (test) test->beforeFrame(dt, out, err);
        bool fixedClock = test && test->fixedClock();
        if (fixedClock) dt = 1.0 / 60;
        SDL_Event e;
        // In the background nothing is drawn: sleep until something happens.
        if (inBackground && SDL_WaitEventTimeout(&e, 100)) handle(e);
        while (running && SDL_PollEvent(&e)) handle(e);
        if (stopSignal) running = false;
        if (!running) break;

        if (recorder) recorder->deliverNext(input, pixelRatioX, pixelRatioY);
        runGameFrame(dt);
        if (!inBackground) host.update(dt);
        passOnLogAndHostCalls();
        bool shown = !test || test->drawsThisFrame() || !screenshotRequest.empty();
        if (director->isAnimating() && !inBackground && shown) drawFrame();
        if (profile) profileFrame(frameStart, frameCpu);

        // Vsync paces the loop on a real display; elsewhere (the offscreen
        // driver, a compositor that ignores it) this keeps to the frame interval.
        double idle = director->getAnimationInterval() - secondsSince(frameStart);
        if (idle > 0.001 && !fixedClock) SDL_Delay(static_cast<Uint32>(idle * 1000));
    }
}

void WindowHost::profileFrame(Uint64 frameStart, double frameCpu) {
    double busy = secondsSince(frameStart);
    const eng::Scene* scene = Director::getInstance()->getRunningScene();
    std::string shown = scene_queries::sceneLayerName(scene);
    if (std::string popup = scene_queries::topPopup(scene); !popup.empty()) shown += "/" + popup;
    profile->addFrame(static_cast<double>(frameStart) / static_cast<double>(SDL_GetPerformanceFrequency()), frameCpu,
                      busy, shown.empty() ? "none" : shown);
}

void WindowHost::runGameFrame(double dt) {
    if (recorder) recorder->frameStarts();
    Director::getInstance()->mainLoop(static_cast<float>(dt));
    if (recorder) recorder->frameEnds();
}

void WindowHost::toGame(const SDL_Event& e) {
    if (recorder) {
        recorder->queue(e);
    } else {
        input.handle(e);
    }
}

void WindowHost::handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT: running = false; break;
    case SDL_WINDOWEVENT: handleWindowEvent(e); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION: handleMouse(e); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: handleKey(e); break;
    default: toGame(e); break;
    }
}

void WindowHost::handleWindowEvent(const SDL_Event& e) {
    switch (e.window.event) {
    case SDL_WINDOWEVENT_CLOSE: running = false; return;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED: followWindowSize(); break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN: enterBackground(); break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN: enterForeground(); break;
    default: break;
    }
    // Focus loss ends a press that is down (the engine's input cancels the
    // game's touch).
    if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) pressOwner = Owner::None;
    toGame(e);
}

// The overlays decide at the press: a press they take is theirs up to its
// release, and one the game got stays the game's even if an ad opens meanwhile.
void WindowHost::handleMouse(const SDL_Event& e) {
    if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT && pressOwner == Owner::None) {
        float scaleX = windowWidth > 0 ? static_cast<float>(drawableWidth) / static_cast<float>(windowWidth) : 1;
        float scaleY = windowHeight > 0 ? static_cast<float>(drawableHeight) / static_cast<float>(windowHeight) : 1;
        bool overlay = host.pointerPressed(static_cast<float>(e.button.x) * scaleX,
                                           static_cast<float>(e.button.y) * scaleY,
                                           static_cast<float>(drawableWidth), static_cast<float>(drawableHeight));
        pressOwner = overlay ? Owner::Overlay : Owner::Game;
    }
    Owner owner = pressOwner;
    if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT) pressOwner = Owner::None;
    if (owner != Owner::Overlay) toGame(e);
}

void WindowHost::handleKey(const SDL_Event& e) {
    SDL_Keycode key = e.key.keysym.sym;
    if (isFullscreenKey(key, static_cast<uint16_t>(e.key.keysym.mod))) {
        if (e.type == SDL_KEYDOWN && !e.key.repeat) toggleFullscreen();
        return;
    }
    if (key == SDLK_F12) {
        if (e.type == SDL_KEYDOWN && !e.key.repeat) {
            screenshotRequest = nextScreenshotPath(folder);
            if (recorder)
                recorder->comment("F12: the window saved " + std::filesystem::path(screenshotRequest).filename().string(),
                                  true);
        }
        return;
    }
    if (!isBackKey(key)) return;
    if (e.type == SDL_KEYDOWN && !e.key.repeat && backKeyOwner == Owner::None)
        backKeyOwner = host.backPressed() ? Owner::Overlay : Owner::Game;
    Owner owner = backKeyOwner;
    if (e.type == SDL_KEYUP) backKeyOwner = Owner::None;
    if (owner != Owner::Overlay) toGame(e);
}

// Desktop fullscreen (the screen's own mode, no mode switch) and back; the
// size change that follows refits the game like any resize.
void WindowHost::toggleFullscreen() {
    SDL_Window* window = eng::RenderDevice::instance().getWindow();
    bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (!full) SDL_GetWindowSize(window, &windowedWidth, &windowedHeight);
    if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        err << "cradle: cannot " << (full ? "leave" : "enter") << " fullscreen: " << SDL_GetError() << '\n';
        return;
    }
    // Not every video driver gives the window its old size back by itself.
    if (full && windowedWidth > 0 && windowedHeight > 0) SDL_SetWindowSize(window, windowedWidth, windowedHeight);
    followWindowSize();
}

// The window's icon comes from the asset pack, so a real asset folder can
// replace it; without it the window keeps the desktop's default icon.
void WindowHost::setWindowIcon() {
    std::string path = eng::FileUtils::instance().fullPathForFilename(kIconFile);
    // Read as every picture is, within the size and layout limits.
    eng::Image picture = path.empty() ? eng::Image() : eng::Image::load(path);
    SDL_Surface* icon = picture.empty() ? nullptr
                                        : SDL_CreateRGBSurfaceWithFormatFrom(picture.rgba.data(), picture.width,
                                                                             picture.height, 32, picture.width * 4,
                                                                             SDL_PIXELFORMAT_RGBA32);
    if (!icon) {
        err << "cradle: no window icon (" << kIconFile << " is not in the asset pack, or not a picture)\n";
        return;
    }
    SDL_SetWindowIcon(eng::RenderDevice::instance().getWindow(), icon);
    SDL_FreeSurface(icon);
}

void WindowHost::enterBackground() {
    if (inBackground || !gameRunning) return;
    inBackground = true;
    app.applicationDidEnterBackground();
    if (recorder) recorder->hostEvent("background");
}

void WindowHost::enterForeground() {
    if (!inBackground) return;
    inBackground = false;
    app.applicationWillEnterForeground();
    if (recorder) recorder->hostEvent("foreground");
}

void WindowHost::followWindowSize() {
    auto& device = eng::RenderDevice::instance();
    int pw = 0, ph = 0, ww = 0, wh = 0;
    SDL_GetRendererOutputSize(device.getSdlRenderer(), &pw, &ph);
    SDL_GetWindowSize(device.getWindow(), &ww, &wh);
    if (pw <= 0 || ph <= 0 || ww <= 0 || wh <= 0) return;  // minimised to nothing
    if (pw == drawableWidth && ph == drawableHeight && ww == windowWidth && wh == windowHeight) return;
    drawableWidth = pw;
    drawableHeight = ph;
    windowWidth = ww;
    windowHeight = wh;
    pixelRatioX = static_cast<float>(pw) / static_cast<float>(ww);
    pixelRatioY = static_cast<float>(ph) / static_cast<float>(wh);
    input.setPixelRatio(pixelRatioX, pixelRatioY);
    Director* director = Director::getInstance();
    director->setFrameSize(static_cast<float>(pw), static_cast<float>(ph));
    // Before the launch, the launch itself fits the design area.
    if (gameRunning) AppDelegate::fitDesignArea({static_cast<float>(pw), static_cast<float>(ph)});
    if (gameRunning && recorder) {
        std::string size = std::to_string(pw) + "x" + std::to_string(ph);
        recorder->comment("the window became " + size + " here; a replay keeps the first size and may part from here",
                          false);
        err << "cradle: the window became " << size << " while recording; the replay keeps the first size\n";
    }
}

// Where a player clicks to close the full-screen ad, in window pixels.
std::optional<std::pair<int, int>> WindowHost::adCloseInWindow() const {
    if (!host.state().fullScreenAd() || drawableWidth <= 0 || drawableHeight <= 0) return std::nullopt;
    PixelBox close = OverlayLayout::forScreen(static_cast<float>(drawableWidth), static_cast<float>(drawableHeight))
                         .fullScreenClose;
    float toWindowX = static_cast<float>(windowWidth) / static_cast<float>(drawableWidth);
    float toWindowY = static_cast<float>(windowHeight) / static_cast<float>(drawableHeight);
    return std::pair{static_cast<int>((close.x + close.w * 0.5f) * toWindowX),
                     static_cast<int>((close.y + close.h * 0.5f) * toWindowY)};
}

// --- Drawing ----------------------------------------------------------------

void WindowHost::drawFrame() {
    eng::SdlRenderer* renderer = eng::RenderDevice::instance().getRenderer();
    renderer->beginFrame(Director::getInstance()->getClearColor());
    Director::getInstance()->drawScene(*renderer);
    renderer->flush();
    painter->draw(host.state(), static_cast<float>(drawableWidth), static_cast<float>(drawableHeight));
    if (!screenshotRequest.empty()) saveShownFrame(std::exchange(screenshotRequest, {}));
    renderer->endFrame();
}

// What the window shows, overlays included; read before the frame is presented.
void WindowHost::saveShownFrame(const std::string& path) {
    eng::SdlRenderer* renderer = eng::RenderDevice::instance().getRenderer();
    eng::Image shown;
    std::string problem = "cannot read the drawn pixels";
    if (renderer->readPixels(shown.rgba, shown.width, shown.height) && shown.savePngWithoutAlpha(path, &problem)) {
        out << "screenshot: " << path << '\n' << std::flush;
    } else {
        err << "cradle: cannot save the screenshot " << path << ": " << problem << '\n';
    }
}

// Every log line and host call with --log; otherwise only what the player
// must know: the store's messages (progress not loaded or not saved).
void WindowHost::passOnLogAndHostCalls() {
    std::vector<HostCall> calls = host.takeCalls();
    if (test) test->noteHostCalls(calls);
    if (options.log)
        for (const HostCall& call : calls) err << "host " << call.describe() << '\n';
    for (const std::string& line : eng::Log::takeLines()) {
        if (options.log) {
            err << line << '\n';
        } else if (line.rfind("store ", 0) == 0 && !storeCannotSave) {
            err << "cradle: " << line << '\n';
        }
    }
}
