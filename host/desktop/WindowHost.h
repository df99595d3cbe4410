#pragma once
// The game in a window: real frame times, the mouse as the finger, Esc and
// Backspace as the back key, real sound, the player's data folder, and the
// desktop host's overlays (banners, ads, notices) drawn over the game and
// served first with the mouse. F12 saves a screenshot of what is shown; F11
// and Alt+Enter switch between the window and desktop fullscreen.
//
// Resizing refits the director (frame size and design resolution), so the
// picture fills the new shape and clicks land where they are drawn; layers
// already built keep the WidthAdjust they were built with, and screens built
// later use the new one.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/platform/SdlInput.h"
#include "game/shell/AppDelegate.h"
#include "host/desktop/DesktopHost.h"
#include "host/shared/LaunchOptions.h"
#include "host/shared/TempFolder.h"

union SDL_Event;
class OverlayPainter;
class Recorder;
class WindowProfile;
class WindowTest;

// F11, or Enter with either Alt key held: the fullscreen toggle.
bool isFullscreenKey(int32_t key, uint16_t modifiers);

class WindowHost {
public:
    // `binaryFolder` holds the placeholder asset pack.
    WindowHost(LaunchOptions options, std::string binaryFolder, std::ostream& out, std::ostream& err);
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // Plays until the window closes. Exit status: 0 closed, 1 an expect of
    // a window test failed, 2 the game could not start (no window).
    int run();

private:
    // Who gets the rest of a mouse press or back-key press.
    enum class Owner { None, Game, Overlay };

    bool prepareFolders();
    bool openWindow();
    void startSound();
    void startGame();
    void playUntilClosed();
    void shutDown();

    void handle(const SDL_Event& e);
    void handleWindowEvent(const SDL_Event& e);
    void handleMouse(const SDL_Event& e);
    void handleKey(const SDL_Event& e);
    void enterBackground();
    void enterForeground();
    void toggleFullscreen();
    void setWindowIcon();
    // Follows the drawable's size; refits the design area once the game runs.
    void followWindowSize();

    // The game's input; held for the next frame while recording (Recorder.h).
    void toGame(const SDL_Event& e);
    // One pass of the game's main loop, counted by the recording.
    void runGameFrame(double dt);
    // With --profile: the frame that started at `frameStart` (SDL's counter;
    // `frameCpu` the process's CPU time then) is done.
    void profileFrame(uint64_t frameStart, double frameCpu);

    std::optional<std::pair<int, int>> adCloseInWindow() const;
    void drawFrame();
    void saveShownFrame(const std::string& path);
    void passOnLogAndHostCalls();

    LaunchOptions options;
    std::string binaryFolder;
    std::ostream& out;
    std::ostream& err;
    std::string folder;  // the data folder, ending in '/'
    TempFolder homeless;  // the data folder when there is no home folder
    std::string storePath;
    bool storeCannotSave = false;  // said at the start; the store's messages are not repeated

    AppDelegate app;
    DesktopHost host;
    eng::SdlInput input;
    std::unique_ptr<OverlayPainter> painter;
    std::unique_ptr<WindowTest> test;
    std::unique_ptr<Recorder> recorder;
    std::unique_ptr<WindowProfile> profile;
    float pixelRatioX = 1, pixelRatioY = 1;
    bool gameRunning = false;
    bool running = false;
    bool inBackground = false;
    int drawableWidth = 0, drawableHeight = 0;
    int windowWidth = 0, windowHeight = 0;
    int windowedWidth = 0, windowedHeight = 0;  // the window's size before fullscreen
    Owner pressOwner = Owner::None;
    Owner backKeyOwner = Owner::None;
    std::string screenshotRequest;  // saved with the next drawn frame
};
