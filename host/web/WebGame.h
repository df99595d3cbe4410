#pragma once
// The game in the page, in real time: the canvas fills the browser window at
// the device's pixel ratio and refits on every resize and rotation (its
// drawing buffer may hold fewer pixels: setResolution), the mouse
// and the first finger are the game's finger, Escape is the back key, a
// hidden tab is the game's background, and the store lives in the browser
// (BrowserStore). The browser calls frame() once per display frame.
#include <iosfwd>
#include <optional>

#include "engine/platform/SdlInput.h"
#include "game/shell/AppDelegate.h"
#include "host/web/BrowserStore.h"
#include "host/web/WebHost.h"

union SDL_Event;

class WebGame {
public:
    explicit WebGame(std::ostream& err);
    // Opens the canvas and the sound and launches the game, on `level` when
    // given; false, with the reason on `err`, when there is no drawing.
    bool start(std::optional<int> level);
    void frame();
    // The tab was hidden (or the page is being closed) or shown again.
    void pageHidden(bool hidden);
    // The canvas's drawing context went away: frames go on, drawing nothing.
    void drawingLost();
    // It is back: the drawing device is made again on it (every picture is
    // uploaded again as it is drawn, render textures and stills are made
    // again). False, with the reason on `err`, when it cannot be.
    bool drawingRestored();
    // The mean time the game's frames took in the page (update and drawing
    // calls, in milliseconds) since the last call, for the benchmark.
    double takeMeanFrameWork();
    // Frames played since the start (none while in the background).
    long long framesPlayed() const { return frames; }
    // The drawing buffer's side as a share of the device's pixels (page.js,
    // resolution.js), from the next frame on; the game's frame, touches and
    // screenshots stay in the device's pixels.
    void setResolution(double scale);
    // Drawable pixels per CSS pixel.
    double pixelRatio() const { return windowWidth > 0 ? static_cast<double>(drawableWidth) / windowWidth : 1.0; }

private:
    void handle(const SDL_Event& e);
    bool openDrawing();
    void followCanvasSize();
    void fitDrawingBuffer();
    void drawFrame();

    std::ostream& err;
    AppDelegate app;
    WebHost host;
    eng::SdlInput input;
    BrowserStore store;
    bool inBackground = false;
    bool drawingGone = false;
    double lastFrame = 0;
    double frameWork = 0;
    int framesWorked = 0;
    long long frames = 0;
    int drawableWidth = 0, drawableHeight = 0;
    int windowWidth = 0, windowHeight = 0;
    double resolution = 1;
};
