#pragma once
// Writing from a fatal-signal handler: write(2) only, no allocation, no
// locks, retried when a signal interrupts it.
#include <cstddef>

void writeAllSignalSafe(int fd, const char* text, size_t length);
void writeTextSignalSafe(int fd, const char* text);
// A whole number in decimal; negative numbers are written as 0.
void writeNumberSignalSafe(int fd, long long value);
