#pragma once
// Internal: the window host's own tests drive a real window with an event
// script (--window-test FILE). Input goes in as SDL events pushed onto SDL's
// queue, so it takes the same road as the mouse and keyboard: window pixels,
// the overlays, then the engine's input. One command a line, `#` comments:
//
//   click X Y           left button down at window pixel (X, Y), up a frame later
//   drag X1 Y1 X2 Y2 N  left button down at (X1, Y1), N moves one a frame to (X2, Y2), up there
//   fast-click X Y      button down and up at (X, Y) in one frame, as a click faster
//                       than the frame rate (or during a slow frame) gives them
//   press X Y / release X Y  left button down / up at (X, Y); a frame passes
//   rub X Y N R         with the button down, N frames of mouse moves around (X, Y):
//                       each frame a move to (X, Y) and one to X - R or X + R in turn,
//                       as a mouse faster than the frame rate gives them
//   down X Y / move X Y / up X Y   one press, move (button held) or release, then one frame
//   frames N            lets N frames pass
//   clock fixed [N]     from here on every frame is 1/60 s of game time, however long it takes
//                       to draw, so a run plays the same frames as the headless game; with N,
//                       only every Nth frame is drawn (and every frame a screenshot asks for),
//                       which keeps long runs on a software renderer short
//   seed N              seeds the shared random generator, as --seed does at start-up
//   random STATE        puts the shared random generator in a state the headless `random` query printed
//   close-ad            clicks the close control of the full-screen ad shown (fails when none is)
//   key NAME            escape, backspace, f11 or f12: pressed, released a frame later
//   wait S              lets S seconds of frame time pass
//   window EVENT        minimized, restored, hidden, shown or close, as the window system sends it
//   resize W H          resizes the window
//   host METHOD [ARG]   the game's call into the host by its Java name, refused for a name the game
//                       never calls (ARG a whole number or a file name)
//   host-calls          prints "host METHOD [ARG]" for each call since the last host-calls
//   screenshot FILE     writes the next drawn frame, overlays included
//   expect-scene NAME   the running scene's game layer is NAME
//   expect-store KEY VALUE  the store holds KEY with VALUE (as the `store` query writes it)
//   expect-animating true|false  whether the game's frame loop runs (false in the background)
//   expect-silent true|false  whether the game's sound is held (true in the background)
//   expect-global NAME VALUE  the game-state global compares equal (as the headless check does)
//   dump                prints the running scene's node tree (as the script query does); while
//                       recording, the recording gets a `dump` at the same frame
//   quit                closes the game as the window's close button does
//
// A failed expect is reported on stderr and makes the exit status 1; the
// script's end quits.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/toolkit/HostBridge.h"

struct WindowTestCommand {
    enum Kind {
        Click, FastClick, Press, Release, Rub, Drag, Key, Wait, Window, Resize, Host, HostCalls, Screenshot,
        ExpectScene, ExpectStore, ExpectAnimating, ExpectSilent, Dump, Quit,
        Down, Move, Up, Frames, ClockFixed, Seed, Random, CloseAd, ExpectGlobal
    };
    Kind kind = Quit;
    int line = 0;
    std::string source;
    double x = 0, y = 0;  // click position, resize size, wait seconds (x), drag start
    double x2 = 0, y2 = 0;  // drag end
    int moves = 0;          // drag moves
    double count = 0, radius = 0;  // rub
    std::string text;     // key, window event, host method, file, scene, store key
    std::string value;    // host argument, expected store value, true/false
};

class WindowTest {
public:
    struct Hooks {
        uint32_t windowId = 0;
        std::function<void(int width, int height)> resize;
        std::function<void(const std::string& file)> screenshot;
        // The window pixel at the centre of the full-screen ad's close control,
        // when such an ad is shown.
        std::function<std::optional<std::pair<int, int>>()> adClose;
        // A query the window's recording should repeat at this frame.
        std::function<void(const std::string& command)> query;
    };

    // Reads and checks the whole script; false with `error` (naming the line)
    // when it cannot be used.
    bool load(const std::string& file, std::string& error);
    void setHooks(Hooks h) { hooks = std::move(h); }

    // At the start of every pass of the window loop, with the frame time.
    void beforeFrame(double dt, std::ostream& out, std::ostream& err);
    // The host calls made since the last frame, for host-calls.
    void noteHostCalls(const std::vector<HostCall>& calls);

    int failures() const { return failed; }
    // True once the script asked for the fixed clock.
    bool fixedClock() const { return clockFixed; }
    // Whether the frame about to be played is drawn (always, unless clock fixed N).
    bool drawsThisFrame() const { return drawEvery <= 1 || framesPlayed % drawEvery == 0; }

private:
    void run(const WindowTestCommand& c, std::ostream& out, std::ostream& err);
    void fail(const WindowTestCommand& c, const std::string& why, std::ostream& err);
    void push(uint32_t type, int x, int y);
    void pushMotion(int x, int y);
    // Leaves move `i` of a drag (or, after the last, the release) for the next frame.
    void continueDrag(const WindowTestCommand& c, int i);
    void rubStep(int x, int y, int left, int radius);
    void pushKey(uint32_t type, int key);
    void pushWindowEvent(uint8_t event);

    std::string name;
    std::vector<WindowTestCommand> commands;
    size_t next = 0;
    double waitLeft = 0;
    // An event the last command leaves for the next frame (a button or key release).
    std::function<void()> pending;
    bool quitSent = false;
    bool waitsForFrame = false;
    bool clockFixed = false;
    long long drawEvery = 1;
    long long framesPlayed = 0;
    long long framesLeft = 0;
    int failed = 0;
    std::vector<HostCall> hostCalls;
    Hooks hooks;
};
