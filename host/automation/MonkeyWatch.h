#pragma once
// The monkey's watch over its own process (host/automation/Monkey.h): the
// fault line "crashed at event N of M using seed S", kept where a watching
// parent process can write it for a child that died without writing it, and
// the watchdog that ends a frame or a start running over its time.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

namespace monkey_watch {

// The run the fault line names, and the event being played.
void beginRun(long long total, uint32_t seed);
void atEvent(long long event);
// "crashed at event N of M using seed S" on stderr; only write(2), so that
// it is safe anywhere.
void writeCrashLine();
// The run's failure has been said otherwise: the watching parent writes no
// fault line for it.
void failureSaid();
// Splits the process in two (Monkey::watchOverChild).
std::optional<int> watchOverChild(long long total, uint32_t seed);

// Times the game code run in Busy scopes while it lives, on a thread of its
// own: a stretch over `limitSeconds` of real time ends the process with the
// hang's line. One at a time.
class Watchdog {
public:
    // `what` names what is timed in the hang's line: "a frame", "the start".
    Watchdog(double limitSeconds, const char* timed);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
    // The longest stretch so far, in seconds.
    double longestSeconds() const { return longest; }

private:
    friend struct Busy;
    void begin();
    void end();
    void watch();

    double limit;
    const char* what;
    double longest = 0;
    std::atomic<long long> busySince{0};
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread thread;
};

// Game code runs between its construction and its end.
struct Busy {
    Busy();
    ~Busy();
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
};

}  // namespace monkey_watch
