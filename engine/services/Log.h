#pragma once
// The engine's log: printf-style lines, kept in memory for tests and the
// automation `log` query, and echoed to stderr unless silenced.
#include <cstdarg>
#include <functional>
#include <string>
#include <vector>

namespace eng {

// Writes one line (a trailing newline in the format is dropped).
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logv(const char* format, va_list args);

namespace Log {
// Lines written since the last call, oldest first.
std::vector<std::string> takeLines();
// Whether lines are echoed to stderr (on by default).
void setEcho(bool echo);
}  // namespace Log

}  // namespace eng
