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
#include <iosfwd>
#include <string>
#include <vector>

class FrameProfile {
public:
    // One frame: its update and draw-batch CPU times, and the scene running after it.
    void addFrame(double updateSeconds, double drawSeconds, const std::string& scene);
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
    const std::vector<Visit>& visits() const { return visitList; }
    const std::vector<Switch>& switches() const { return switchList; }

private:
    std::vector<Visit> visitList;
    std::vector<Switch> switchList;
    // The last frame, held back until the next one shows whether it built a new scene.
    bool held = false;
    double heldUpdate = 0, heldDraw = 0;
};

// The CPU time this thread has used, in seconds: what a frame costs, without
// the time the machine gave to other work meanwhile.
double threadCpuSeconds();
// The process's peak resident memory so far, and what it holds now, in KB.
long peakMemoryKb();
long currentMemoryKb();
