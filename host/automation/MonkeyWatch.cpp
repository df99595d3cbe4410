#include "host/automation/MonkeyWatch.h"

#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <new>

#include "host/shared/FaultReport.h"
#include "host/shared/SignalSafeWrite.h"

namespace monkey_watch {

namespace {

// What the fault line needs. With a watching parent it lives in memory
// shared with it, so that the parent can write the line for a child that
// died without writing it.
struct Report {
    long long event = 0;
    long long total = 0;
    unsigned long seed = 0;
    int written = 0;
};
Report ownReport;
volatile Report* report = &ownReport;

void writeText(const char* text) { writeTextSignalSafe(STDERR_FILENO, text); }
void writeNumber(unsigned long long value) { writeNumberSignalSafe(STDERR_FILENO, static_cast<long long>(value)); }

// "LEAD N of M using seed S"; only write(2), so that it is safe anywhere.
void writeEventLine(const char* lead) {
    writeText(lead);
    writeNumber(static_cast<unsigned long long>(report->event));
    writeText(" of ");
    writeNumber(static_cast<unsigned long long>(report->total));
    writeText(" using seed ");
    writeNumber(report->seed);
    writeText("\n");
}

long long now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

Watchdog* watchdog = nullptr;

}  // namespace

void beginRun(long long total, uint32_t seed) {
    report->total = total;
    report->seed = seed;
    report->event = 0;
}

void atEvent(long long event) { report->event = event; }

void writeCrashLine() {
    report->written = 1;
    writeEventLine("crashed at event ");
}

void failureSaid() { report->written = 1; }

// --- The watchdog: a frame that does not end ------------------------------

Watchdog::Watchdog(double limitSeconds, const char* timed)
    : limit(limitSeconds), what(timed), thread([this] { watch(); }) {
    watchdog = this;
}

Watchdog::~Watchdog() {
    watchdog = nullptr;
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    thread.join();
}

void Watchdog::begin() { busySince.store(now(), std::memory_order_relaxed); }

void Watchdog::end() {
    long long since = busySince.exchange(0, std::memory_order_relaxed);
    longest = std::max(longest, static_cast<double>(now() - since) / 1e9);
}

void Watchdog::watch() {
    std::unique_lock lock(mutex);
    while (!wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return stopping; })) {
        long long since = busySince.load(std::memory_order_relaxed);
        if (since != 0 && static_cast<double>(now() - since) / 1e9 > limit) {
            writeText("cradle: monkey: ");
            writeText(what);
            writeText(" has run for over ");
            writeNumber(static_cast<unsigned long long>(limit));
            writeText(" s: the game hangs\n");
            writeCrashLine();
            ::_exit(3);
        }
    }
}

Busy::Busy() {
    if (watchdog) watchdog->begin();
}

Busy::~Busy() {
    if (watchdog) watchdog->end();
}

// --- The watching parent ----------------------------------------------------

std::optional<int> watchOverChild(long long total, uint32_t seed) {
    // Unwatched (the child's own reports only) or watching: signals are
    // waited for only once the fork is behind.
    struct WaitForSignals {
        ~WaitForSignals() { stop_signals::startWaiting(); }
    } waitForSignals;
    void* page = ::mmap(nullptr, sizeof(Report), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) return std::nullopt;
    report = new (page) Report{0, total, static_cast<unsigned long>(seed), 0};
    std::fflush(nullptr);
    pid_t parent = ::getpid();
    pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        // The game ends with its watcher (a time-out of the test runner).
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(2);
        stop_signals::takeOverInChild();
        return std::nullopt;
    }
    // An interrupt or a time-out is passed on to the game.
    stop_signals::passOnTo(child);
    stop_signals::startWaiting();
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    stop_signals::passOnTo(0);
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    const int stoppedBy = stop_signals::passedOn();
    // Stopped from outside, or its output closed (`| head`): where it was,
    // but not as a crash.
    if (WIFSIGNALED(status) && (WTERMSIG(status) == stoppedBy || WTERMSIG(status) == SIGPIPE)) {
        writeEventLine("cradle: monkey: stopped at event ");
    } else if (code != 0 && !report->written) {
        if (WIFSIGNALED(status)) {
            writeText("cradle: monkey: the game was ended by signal ");
            writeNumber(static_cast<unsigned long long>(WTERMSIG(status)));
            writeText("\n");
        }
        writeCrashLine();
    }
    return code;
}

}  // namespace monkey_watch
