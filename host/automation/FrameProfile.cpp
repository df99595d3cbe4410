/*
 * Sorts the CPU cost of frames into scene visits, scene switches and popup openings, and prints
 * them with the process's memory use. addFrame holds an ordinary frame back until the next one
 * comes: if the scene has changed by then, the two are added up as a switch, otherwise
 * countHeldFrame books the held one to the current visit. report reads the lists and changes
 * nothing.
 */
#include "host/automation/FrameProfile.h"

#include <sys/resource.h>
#include <unistd.h>

#include <ctime>

#include <cstdio>
#include <ostream>

#include "engine/core/BuildInfo.h"

void FrameProfile::addFrame(double updateSeconds, double drawSeconds, const std::string& scene,
                            const std::string& popup) {
    if (visitList.empty()) {
        visitList.push_back({scene});
    } else if (scene != visitList.back().scene) {
        // The held frame built the new scene; this one switched to it.
        double seconds = updateSeconds + drawSeconds + (held ? heldUpdate + heldDraw : 0);
        // Frames of 2 and 5 ms in scene A, then 7 ms in B, give a switch of 12 ms and leave A with
        // one counted frame. When the scene changes on two frames running, nothing is held and the
        // second switch costs its own frame alone.
        switchList.push_back({visitList.back().scene, scene, seconds});
        visitList.push_back({scene});
        held = false;
        // A popup already up when the scene takes over is part of the switch, not an opening.
        lastPopup = popup;
        return;
    }
    if (held) countHeldFrame();
    held = true;
    heldUpdate = updateSeconds;
    heldDraw = drawSeconds;
    heldPopup = popup;
}

void FrameProfile::countHeldFrame() {
    Visit& visit = visitList.back();
    ++visit.frames;
    bool opening = !heldPopup.empty() && heldPopup != lastPopup;
    // Kept for an empty popup too, so that one which closes and comes back counts as a new
    // opening.
    lastPopup = heldPopup;
    if (opening) {
        openingList.push_back({visitList.size() - 1, heldPopup, heldUpdate + heldDraw, visit.frames});
    } else if (heldUpdate + heldDraw > visit.busiest()) {
        visit.busiestUpdate = heldUpdate;
        visit.busiestDraw = heldDraw;
        visit.busiestFrame = visit.frames;
    }
}

void FrameProfile::report(std::ostream& out) const {
    char line[300];
    out << "profile build " << eng::buildType() << '\n';
    if (!eng::isTimingBuild()) out << "profile: warning: not a Release build; these times say little of the game's\n";
    size_t next = 0;
    for (size_t i = 0; i < visitList.size(); ++i) {
        const Visit& v = visitList[i];
        std::snprintf(line, sizeof line,
                      "profile scene %s frames %lld busiest %.1f us (update %.1f us, draw %.1f us) at frame %lld\n",
                      v.scene.empty() ? "none" : v.scene.c_str(), v.frames, v.busiest() * 1e6,
                      v.busiestUpdate * 1e6, v.busiestDraw * 1e6, v.busiestFrame);
        out << line;
        for (const Opening& o : openingList) {
            if (o.visit != i) continue;
            std::snprintf(line, sizeof line, "profile opening %s %s %.2f ms at frame %lld\n",
                          v.scene.empty() ? "none" : v.scene.c_str(), o.popup.c_str(), o.seconds * 1e3, o.frame);
            out << line;
        }
        // Each switch was added together with the visit it leads to, so the one at index i goes
        // from visit i to visit i + 1.
        if (next < switchList.size() && i + 1 < visitList.size()) {
            const Switch& s = switchList[next++];
            std::snprintf(line, sizeof line, "profile switch %s -> %s %.2f ms\n", s.from.empty() ? "none" : s.from.c_str(),
                          s.to.empty() ? "none" : s.to.c_str(), s.seconds * 1e3);
            out << line;
        }
    }
    std::snprintf(line, sizeof line, "profile memory peak %ld KB now %ld KB\n", peakMemoryKb(), currentMemoryKb());
    out << line << std::flush;
}

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

long currentMemoryKb() {
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return -1;
    int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
    std::fclose(statm);
    // statm counts in pages: 300 resident pages of 4096 bytes give 300 * 4 = 1200 KB.
    return read == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

long peakMemoryKb() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return -1;
    return usage.ru_maxrss;  // KB on Linux
}
