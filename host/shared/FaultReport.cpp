#include "host/shared/FaultReport.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <system_error>
#include <string>

#include "host/shared/SignalSafeWrite.h"

namespace {

volatile std::sig_atomic_t currentLine = 0;

void writeNumber(long value) { writeNumberSignalSafe(STDERR_FILENO, value); }
void writeText(const char* text) { writeTextSignalSafe(STDERR_FILENO, text); }

extern "C" void onFault(int signal) {
    writeText("cradle: engine fault (signal ");
    writeNumber(signal);
    if (currentLine > 0) {
        writeText(") at script line ");
        writeNumber(currentLine);
    } else {
        writeText(") outside the script");
    }
    writeText("\n");
    ::_exit(2);
}

}  // namespace

void installFaultHandlers() {
#if !defined(__SANITIZE_ADDRESS__)
    // Its own stack, so that a stack overflow is reported too.
    static char faultStack[64 * 1024];
    stack_t alternate{};
    alternate.ss_sp = faultStack;
    alternate.ss_size = sizeof faultStack;
    sigaltstack(&alternate, nullptr);
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_handler = onFault;
        action.sa_flags = SA_ONSTACK;
        sigaction(signal, &action, nullptr);
    }
#endif
}

void setFaultLine(int line) { currentLine = line; }

namespace stop_signals {
namespace {

// What the waiting thread reads lives on the heap and is never freed: the
// process's own objects are destroyed at exit while a signal may still come.
struct State {
    std::recursive_mutex guard;  // held from a signal to the end of the process
    std::string folderToRemove;
    pid_t passOnChild = 0;
    bool tookOver = false;
    sigset_t taken;
    pid_t waitingIn = 0;  // the process whose thread waits
    pthread_t waiter{};
    std::atomic<bool> stopping{false};
};
State& state() {
    static State* shared = new State;
    return *shared;
}
std::atomic<int> lastPassedOn{0};

void removeFolder() {
    State& s = state();
    if (s.folderToRemove.empty()) return;
    // The game may be writing into it meanwhile (the store, a picture).
    std::error_code code;
    for (int attempt = 0; attempt < 3 && std::filesystem::exists(s.folderToRemove, code); ++attempt)
        std::filesystem::remove_all(s.folderToRemove, code);
}

[[noreturn]] void dieOf(int signal) {
    ::signal(signal, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

// Under the guard: the folder goes, one line, and the process ends of the signal.
[[noreturn]] void stopBy(int signal) {
    removeFolder();
    writeTextSignalSafe(STDERR_FILENO, "cradle: stopped by signal ");
    writeNumberSignalSafe(STDERR_FILENO, signal);
    writeTextSignalSafe(STDERR_FILENO, "\n");
    dieOf(signal);
}

// Woken every 20 ms to see whether the process is ending.
void* waitForSignals(void*) {
    State& s = state();
    const timespec tick{0, 20 * 1000 * 1000};
    while (!s.stopping) {
        int signal = sigtimedwait(&s.taken, nullptr, &tick);
        if (signal <= 0) continue;
        std::unique_lock lock(s.guard);
        if (s.passOnChild > 0) {
            lastPassedOn = signal;
            ::kill(s.passOnChild, signal);
            continue;
        }
        stopBy(signal);
    }
    return nullptr;
}

// At exit, before anything the process made is destroyed: the waiting thread
// is stopped and joined, and a signal that came meanwhile (or is waiting,
// SIGPIPE from a closed output among them) still ends the process by that
// signal. Afterwards the signals are the system's own again, and end the
// process at once.
void stopWaitingAtExit() {
    State& s = state();
    if (!s.tookOver) return;
    stopWaiting();
    s.guard.lock();  // never let go: the process is ending
    const timespec none{0, 0};
    int signal = sigtimedwait(&s.taken, nullptr, &none);
    if (signal > 0 && s.passOnChild == 0) stopBy(signal);
    for (int taken = 1; taken < NSIG; ++taken)
        if (sigismember(&s.taken, taken) == 1) ::signal(taken, SIG_DFL);
    pthread_sigmask(SIG_UNBLOCK, &s.taken, nullptr);
}

}  // namespace

void stopWaiting() {
    State& s = state();
    if (s.waitingIn != ::getpid()) return;
    s.stopping = true;
    pthread_join(s.waiter, nullptr);
    s.waitingIn = 0;
}

void startWaiting() {
    State& s = state();
    if (!s.tookOver || s.waitingIn == ::getpid()) return;
    s.stopping = false;
    if (pthread_create(&s.waiter, nullptr, waitForSignals, nullptr) == 0) s.waitingIn = ::getpid();
}

void takeOver(bool waitNow) {
    State& s = state();
    sigemptyset(&s.taken);
    // SIGPIPE: the output closed (`| head`), the end of the run; SIGQUIT as
    // the others.
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        sigaddset(&s.taken, signal);
    }
    pthread_sigmask(SIG_BLOCK, &s.taken, nullptr);
    if (!s.tookOver) std::atexit(stopWaitingAtExit);
    s.tookOver = true;
    if (waitNow) startWaiting();
}

void takeOverInChild() {
    state().passOnChild = 0;
    startWaiting();
}

void passOnTo(pid_t child) {
    State& s = state();
    std::lock_guard lock(s.guard);
    s.passOnChild = child;
}

int passedOn() { return lastPassedOn; }

void removeOnStop(const std::string& folder) {
    State& s = state();
    std::lock_guard lock(s.guard);
    s.folderToRemove = folder;
}

std::unique_lock<std::recursive_mutex> holdOff() { return std::unique_lock(state().guard); }

}  // namespace stop_signals
