/*
 * Text and numbers both end in one loop that writes until every byte is out or write fails, with
 * stack buffers only.
 */
#include "host/shared/SignalSafeWrite.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

void writeAllSignalSafe(int fd, const char* text, size_t length) {
    while (length > 0) {
        ssize_t n = ::write(fd, text, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        length -= static_cast<size_t>(n);
    }
}

void writeTextSignalSafe(int fd, const char* text) { writeAllSignalSafe(fd, text, std::strlen(text)); }

void writeNumberSignalSafe(int fd, long long value) {
    char digits[24];
    int n = 0;
    if (value < 0) value = 0;
    // Digits come last first, 507 as 7, 0, 5, and are reversed below; testing afterwards gives 0
    // its one digit.
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value && n < 20);
    char text[24];
    for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
    writeAllSignalSafe(fd, text, static_cast<size_t>(n));
}
