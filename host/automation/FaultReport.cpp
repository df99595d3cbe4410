/*
 * Turns a fatal signal into one line on stderr and exit status 2. setFaultLine leaves the running
 * script line in currentLine, where onFault reads it; the handler writes through the signal-safe
 * helpers and leaves by _exit, so no exit handlers or destructors run in the broken process.
 */
#include "host/automation/FaultReport.h"

#include <unistd.h>

#include <csignal>
#include <cstring>
#include <initializer_list>

#include "host/automation/SignalSafeWrite.h"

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
        // Without SA_ONSTACK the handler would run on the stack that has just overflowed, and no
        // message would come out.
        action.sa_flags = SA_ONSTACK;
        sigaction(signal, &action, nullptr);
    }
#endif
}

void setFaultLine(int line) { currentLine = line; }
