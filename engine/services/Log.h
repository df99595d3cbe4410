#pragma once
// The engine's log: printf-style lines, kept in memory for tests and the
// automation `log` query, echoed to stderr unless silenced, and handed to a
// platform sink when one is set (the Android log). Only the newest lines are
// kept, so a host that never drains them (Android) does not grow without
// bound over a long session.
#include <cstdarg>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace eng {

// Writes one line: a trailing newline is dropped, line breaks inside are
// written as \n and \r.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logv(const char* format, va_list args);

namespace Log {
// How many undrained lines are kept; older ones are dropped.
inline constexpr size_t kKeptLines = 10000;
// The longest line kept: a longer one (a message quoting a damaged file) is
// cut there and says how much was left out, so the kept lines stay bounded
// in bytes too.
inline constexpr size_t kLongestLine = 2000;
// Lines written since the last call, oldest first. When lines were dropped,
// the first says how many.
std::vector<std::string> takeLines();
// Whether lines are echoed to stderr (on by default).
void setEcho(bool echo);
// Called with every line as it is written (null: none). It must not log.
void setSink(std::function<void(const std::string&)> sink);
}  // namespace Log

}  // namespace eng
