#include "host/shared/FaultReport.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <system_error>
#include <thread>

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

std::recursive_mutex guard;  // held from a signal to the end of the process
std::string folderToRemove;
pid_t passOnChild = 0;
std::atomic<int> lastPassedOn{0};
bool tookOver = false;
sigset_t taken;

void removeFolder() {
    if (folderToRemove.empty()) return;
    // The game may be writing into it meanwhile (the store, a picture).
    std::error_code code;
    for (int attempt = 0; attempt < 3 && std::filesystem::exists(folderToRemove, code); ++attempt)
        std::filesystem::remove_all(folderToRemove, code);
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

void waitForSignals() {
    for (;;) {
        int signal = 0;
        if (sigwait(&taken, &signal) != 0) continue;
        std::unique_lock lock(guard);
        if (passOnChild > 0) {
            lastPassedOn = signal;
            ::kill(passOnChild, signal);
            continue;
        }
        removeFolder();
        writeTextSignalSafe(STDERR_FILENO, "cradle: stopped by signal ");
        writeNumberSignalSafe(STDERR_FILENO, signal);
        writeTextSignalSafe(STDERR_FILENO, "\n");
        dieOf(signal);
    }
}

pid_t waitingIn = 0;

}  // namespace

void startWaiting() {
    if (!tookOver || waitingIn == ::getpid()) return;
    waitingIn = ::getpid();
    std::thread(waitForSignals).detach();
}

void takeOver(bool waitNow) {
    sigemptyset(&taken);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        sigaddset(&taken, signal);
    }
    pthread_sigmask(SIG_BLOCK, &taken, nullptr);
    tookOver = true;
    if (waitNow) startWaiting();
}

void takeOverInChild() {
    passOnChild = 0;
    startWaiting();
}

void passOnTo(pid_t child) {
    std::lock_guard lock(guard);
    passOnChild = child;
}

int passedOn() { return lastPassedOn; }

void removeOnStop(const std::string& folder) {
    std::lock_guard lock(guard);
    folderToRemove = folder;
}

std::unique_lock<std::recursive_mutex> holdOff() { return std::unique_lock(guard); }

}  // namespace stop_signals
