/*
 * Ends the process with status 2 and one line on standard error when a fatal signal arrives.
 * setFaultLine stores the script line that onFault reads, and installFaultHandlers routes five
 * signals there. In an address-sanitizer build the installer does nothing.
 */
#include "host/desktop/FaultReport.h"

#include <unistd.h>

#include <csignal>
#include <cstring>
#include <initializer_list>

namespace {

// Read from a signal handler, hence volatile sig_atomic_t; 0 or less is reported as outside the
// script.
volatile std::sig_atomic_t currentLine = 0;

// Writes a number with async-signal-safe calls only.
void writeNumber(long value) {
    char digits[24];
    int n = 0;
    if (value < 0) value = 0;
    // Digits come lowest first: 139 is collected as 9, 3, 1 and reversed below. The do loop gives
    // 0 its one digit.
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value && n < 20);
    char text[24];
    for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
    ssize_t ignored = ::write(STDERR_FILENO, text, static_cast<size_t>(n));
    (void)ignored;
}

void writeText(const char* text) {
    ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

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
