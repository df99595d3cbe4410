#include "engine/services/Log.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace eng {
namespace {
std::mutex logMutex;
std::vector<std::string> pendingLines;
bool echoLines = true;
}  // namespace

void logv(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length < 0) return;
    std::string line(static_cast<size_t>(length), '\0');
    std::vsnprintf(line.data(), line.size() + 1, format, args);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    std::lock_guard lock(logMutex);
    if (echoLines) std::fprintf(stderr, "%s\n", line.c_str());
    pendingLines.push_back(std::move(line));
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
    return std::exchange(pendingLines, {});
}
void setEcho(bool echo) {
    std::lock_guard lock(logMutex);
    echoLines = echo;
}
}  // namespace Log

}  // namespace eng
