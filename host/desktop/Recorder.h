#pragma once
// `cradle --record FILE`: the window writes the session as an automation
// script that `cradle --headless --script FILE` plays back to the same
// state, frame for frame (docs/recording.md).
//
// The file starts with `setup` lines (frame size, seed, the store as it was,
// the level), then the frames and what the game was given at them: touches
// in visible-area units, the back key, the host's pause, resume and reward,
// going to the background and back. Each scene change adds an
// `expect scene` line, so a replay that parts from the session says where.
//
// Exactness rests on two rules the window keeps while recording:
// - every frame is 1/60 s of game time, as in a script (paced to real time
//   by the window's loop), instead of the measured frame time;
// - the game gets at most one input event a frame, as a script gives them:
//   input that arrives faster waits for the next frame in order, and mouse
//   moves that pile up meanwhile are merged into the last one; a back-key
//   press is pressed and released over two frames (`key back`).
//
// Lines go to the file as they are made, unbuffered, so what the game has
// been given is on disk even if the process dies; only the count of frames
// since the last line waits, and a fatal signal writes it from its handler.
// Scene changes, F12 and the end also sync the file to the disk.
#include <SDL2/SDL_events.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace eng {
class SdlInput;
}

struct RecordingStart {
    int width = 0, height = 0;  // the frame size in pixels
    uint32_t seed = 0;
    std::string store;  // the store's values as compact JSON, as the game opened it
    std::optional<int> level;
    std::string assetFolder;  // --assets, when given: the replay needs it too
};

class Recorder {
public:
    Recorder() = default;
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Creates the file anew, renamed into place (a link or anything but a
    // regular file at the name is refused); false, with `problem`, when it
    // cannot.
    bool open(const std::string& file, std::string& problem);
    // The setup lines, once the game is about to start.
    void writeHeader(const RecordingStart& start);

    // An event the window would give the game's input: kept for the next
    // frame that has room for it.
    void queue(const SDL_Event& event);
    // Before a frame: gives the game the next input waiting, if any, and
    // writes it. `ratioX`, `ratioY`: drawable pixels per window coordinate.
    void deliverNext(eng::SdlInput& input, float ratioX, float ratioY);

    // Around each pass of the game's main loop.
    void frameStarts();
    void frameEnds();

    // A command the host's own doing stands for: pause, resume, reward,
    // background, foreground. Made during a frame, it is written after it.
    void hostEvent(const std::string& command);
    // A query written at this frame (the window tests' dumps).
    void query(const std::string& command);
    // A comment at this frame; `sync` puts the file on the disk now.
    void comment(const std::string& text, bool sync);

    // The frames since the last line and the closing comment; stops.
    void finish();

private:
    enum class Input { Event, BackKey };
    struct Waiting {
        Input kind = Input::Event;
        SDL_Event event{};
    };

    void writeLine(const std::string& line);
    // The frames played since the last line, as a `frames` line.
    void catchUp();
    void sync();
    void noteUnwritten();
    bool writeTouch(const SDL_Event& e, float ratioX, float ratioY);

    int fd = -1;
    std::string path;
    bool failed = false;
    long long framesDone = 0;     // main-loop passes so far
    long long framesWritten = 1;  // the start-up frame is the replay's own, as in a script
    bool inFrame = false;
    std::vector<std::string> afterFrame;
    std::string sceneShown;
    std::deque<Waiting> waiting;
    bool backKeyDown = false;  // pressed last frame; released this one
};
