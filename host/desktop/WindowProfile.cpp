/*
 * Collects one record per frame and prints a summary in milliseconds. Consecutive frames that show
 * the same thing form a run: its first kOpeningFrames are reported on their own, the rest are
 * pooled by what was shown. Period and CPU time are differences between neighbouring frames, so a
 * frame counts only once the next has started.
 */
#include "host/desktop/WindowProfile.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "engine/core/BuildInfo.h"

namespace {

struct Times {
    std::vector<double> period, busy, cpu;
};

// The value below which `share` of the sorted times lie (the nearest rank).
double rank(const std::vector<double>& sorted, double share) {
    if (sorted.empty()) return 0;
    // Ten times with share 0.99 give index 9, the largest; four with share 0.5 give index 2, the
    // upper middle.
    size_t i = static_cast<size_t>(share * static_cast<double>(sorted.size()));
    return sorted[std::min(i, sorted.size() - 1)];
}

// Takes a copy, so sorting leaves the caller's times in frame order.
std::string describe(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    char text[120];
    std::snprintf(text, sizeof text, "median %.2f p99 %.2f worst %.2f ms", rank(t, 0.5) * 1e3, rank(t, 0.99) * 1e3,
                  t.empty() ? 0.0 : t.back() * 1e3);
    return text;
}

}  // namespace

// Sums the CPU time of all the process's threads, so a difference can exceed the real time passed.
double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// start and cpu are clock readings in seconds, while busy is already a duration.
void WindowProfile::addFrame(double start, double cpu, double busy, const std::string& shown) {
    frames.push_back({start, cpu, busy, shown});
}

void WindowProfile::report(std::ostream& out) const {
    out << "profile build " << eng::buildType() << '\n';
    if (!eng::isTimingBuild()) out << "profile: warning: not a Release build; these times say little of the game's\n";
    // What was shown, in the order it first came; its steady frames pooled.
    std::vector<std::string> order;
    std::vector<Times> steady;
    // A new name may move the vector's elements, so a returned reference holds only until the next
    // call; each run calls this once.
    auto of = [&](const std::string& shown) -> Times& {
        auto at = std::find(order.begin(), order.end(), shown);
        if (at != order.end()) return steady[static_cast<size_t>(at - order.begin())];
        order.push_back(shown);
        return steady.emplace_back();
    };
    char line[300];
    // The last frame has no period: the window closed after it.
    for (size_t i = 0; i + 1 < frames.size();) {
        // end stops at the first frame of the next run, or at the last frame. For A A B B the runs
        // are 0 to 2 and 2 to 3, and frame 3 only closes frame 2's period.
        size_t end = i;
        while (end + 1 < frames.size() && frames[end].shown == frames[i].shown) ++end;
        Times opening;
        Times& rest = of(frames[i].shown);
        for (size_t k = i; k < end; ++k) {
            Times& into = k - i < kOpeningFrames ? opening : rest;
            into.period.push_back(frames[k + 1].start - frames[k].start);
            into.busy.push_back(frames[k].busy);
            into.cpu.push_back(frames[k + 1].cpu - frames[k].cpu);
        }
        std::snprintf(line, sizeof line,
                      "profile window opening %s first %.2f ms, worst of %zu frames %.2f ms (busy %.2f ms)\n",
                      frames[i].shown.c_str(), opening.period.front() * 1e3, opening.period.size(),
                      *std::max_element(opening.period.begin(), opening.period.end()) * 1e3,
                      *std::max_element(opening.busy.begin(), opening.busy.end()) * 1e3);
        out << line;
        i = end;
    }
    for (size_t s = 0; s < order.size(); ++s) {
        // Every run of this name ended within its opening frames.
        if (steady[s].period.empty()) continue;
        out << "profile window steady " << order[s] << " frames " << steady[s].period.size() << " period "
            << describe(steady[s].period) << ", busy " << describe(steady[s].busy) << ", cpu "
            << describe(steady[s].cpu) << '\n';
    }
    out << std::flush;
}
