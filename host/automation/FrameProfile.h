#pragma once
// The headless runner's frame profile (--profile): for each visit of a
// scene, its busiest frame on the CPU (the update plus building the frame's
// draw batches, which a NullRenderer does by the same rule as the drawing
// back end), and the time of each switch from one scene to the next; at the
// end, the process's peak memory. Printed on stderr when the run ends.
// Times are the main thread's CPU time.
//
// A switch is the two frames it takes: the one in which the old scene
// builds the new one (the loading screen's last frame, a level map tap's
// callback) and the one in which the new scene takes over and the old one
// goes. Those two frames count as the switch, not as either scene's frames.
// An opening is the frame in which a popup (a game layer above the scene's
// own, such as a mini-game) comes in: it is listed on its own, not as the
// scene's busiest frame.
#include <iosfwd>
#include <string>
#include <vector>

class FrameProfile {
public:
    // One frame: its update and draw-batch CPU times, the scene running
    // after it and the popup on top of that scene (empty for none).
    void addFrame(double updateSeconds, double drawSeconds, const std::string& scene, const std::string& popup = {});
    void report(std::ostream& out) const;

    struct Visit {
        std::string scene;
        long long frames = 0;
        double busiestUpdate = 0, busiestDraw = 0;  // of the busiest frame, seconds
        long long busiestFrame = 0;                 // counted from the visit's first frame
        double busiest() const { return busiestUpdate + busiestDraw; }
    };
    struct Switch {
        std::string from, to;
        double seconds = 0;
    };
    struct Opening {
        size_t visit = 0;  // index in visits()
        std::string popup;
        double seconds = 0;
        long long frame = 0;  // counted from the visit's first frame
    };
    const std::vector<Visit>& visits() const { return visitList; }
    const std::vector<Switch>& switches() const { return switchList; }
    const std::vector<Opening>& openings() const { return openingList; }

private:
    std::vector<Visit> visitList;
    std::vector<Switch> switchList;
    std::vector<Opening> openingList;
    // The last frame, held back until the next one shows whether it built a new scene.
    bool held = false;
    double heldUpdate = 0, heldDraw = 0;
    std::string heldPopup;
    void countHeldFrame();
    // The popup on top in the last frame counted.
    std::string lastPopup;
};

// The CPU time this thread has used, in seconds: what a frame costs, without
// the time the machine gave to other work meanwhile.
double threadCpuSeconds();
// The process's peak resident memory so far, and what it holds now, in KB.
long peakMemoryKb();
long currentMemoryKb();
