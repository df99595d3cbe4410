/*
 * Formats each message into a single bounded line, then under one mutex echoes it to stderr, hands
 * it to the sink and queues it. The queue holds the newest lines until takeLines() empties it, and
 * counts those it had to drop.
 */
#include "engine/services/Log.h"

#include <cstdio>
#include <deque>
#include <mutex>
#include <utility>

namespace eng {
namespace {
std::mutex logMutex;
std::deque<std::string> pendingLines;
size_t droppedLines = 0;
bool echoLines = true;
std::function<void(const std::string&)> lineSink;
}  // namespace

void logv(const char* format, va_list args) {
    va_list copy;
    // Measuring consumes a va_list, so the first pass uses a copy and leaves args for the second.
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length < 0) return;
    std::string line(static_cast<size_t>(length), '\0');
    // The extra byte is the terminator, which lands on the string's own closing null.
    std::vsnprintf(line.data(), line.size() + 1, format, args);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // A message quoting a file may carry its line breaks; a log line stays
    // one line for every reader (stderr, the automation's log query).
    if (line.find_first_of("\r\n") != std::string::npos) {
        std::string flat;
        for (char c : line) flat += c == '\n' ? "\\n" : c == '\r' ? "\\r" : std::string(1, c);
        line = std::move(flat);
    }
    if (line.size() > Log::kLongestLine) {
        std::string tail = "... (" + std::to_string(line.size()) + " bytes in all)";
        // The tail counts towards the limit, so the result is exactly kLongestLine bytes; the size
        // it quotes is taken after line breaks were escaped.
        line.resize(Log::kLongestLine - tail.size());
        line += tail;
    }
    std::lock_guard lock(logMutex);
    if (echoLines) std::fprintf(stderr, "%s\n", line.c_str());
    // The sink runs with logMutex held: it must not log or call the Log functions, or it would
    // deadlock.
    if (lineSink) lineSink(line);
    pendingLines.push_back(std::move(line));
    if (pendingLines.size() > Log::kKeptLines) {
        pendingLines.pop_front();
        ++droppedLines;
    }
}

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logv(format, args);
    va_end(args);
}

namespace Log {
std::vector<std::string> takeLines() {
    std::lock_guard lock(logMutex);
    std::vector<std::string> lines;
    lines.reserve(pendingLines.size() + 1);
    // The notice comes first because the dropped lines were older than those still queued.
    if (droppedLines > 0) lines.push_back("(" + std::to_string(droppedLines) + " earlier lines dropped)");
    for (std::string& line : pendingLines) lines.push_back(std::move(line));
    pendingLines.clear();
    droppedLines = 0;
    return lines;
}
void setEcho(bool echo) {
    std::lock_guard lock(logMutex);
    echoLines = echo;
}
void setSink(std::function<void(const std::string&)> sink) {
    std::lock_guard lock(logMutex);
    lineSink = std::move(sink);
}
}  // namespace Log

}  // namespace eng
