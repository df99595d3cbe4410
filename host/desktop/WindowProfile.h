#pragma once
// The window's frame profile (--profile in a window): each frame on the wall
// clock, as the player sees it, grouped by what is on screen (the scene's own
// layer and the popup on top of it, "BabyPlaying/V1Tracing"). A frame's
// period runs from its start to the next frame's start (the frame rate the
// player sees, idle wait included); its busy time from its start to the end
// of presenting it (the update, the drawing and the wait for the GL work);
// its CPU time is what every thread of the process (the software
// rasteriser's too) spent over its period, which a loaded machine changes
// far less than the wall-clock times.
//
// The first half second (30 frames) after what is on screen changes is an
// opening, counted apart from the steady frames that follow: a mini-game's
// stage grows in over that time, and its first frames build and upload it.
// Printed on stderr when the window closes.
#include <iosfwd>
#include <string>
#include <vector>

// The CPU time all threads of the process have used, in seconds.
double processCpuSeconds();

class WindowProfile {
public:
    static constexpr int kOpeningFrames = 30;

    // A frame that started at `start` (the wall clock; `cpu` the process's
    // CPU time then) and was presented `busy` seconds later, showing `shown`.
    void addFrame(double start, double cpu, double busy, const std::string& shown);
    void report(std::ostream& out) const;

private:
    struct Frame {
        double start, cpu, busy;
        std::string shown;
    };
    std::vector<Frame> frames;
};
