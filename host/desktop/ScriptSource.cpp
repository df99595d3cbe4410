/*
 * Hands out a script line by line, from a file or, for the name "-", from standard input. A file
 * is read whole at construction, and a failure there leaves a message in readError and no lines;
 * standard input is read only as lines are asked for.
 */
#include "host/desktop/ScriptSource.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

ScriptSource::ScriptSource(const std::string& name) : fromStdin(name == "-"), shownName(fromStdin ? "stdin" : name) {
    if (fromStdin) return;
    std::ifstream file(name, std::ios::binary);
    if (!file) {
        readError = "cannot read script " + name + ": " + std::strerror(errno);
        return;
    }
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) {
        readError = "cannot read script " + name;
        return;
    }
    std::istringstream all(text.str());
    for (std::string line; std::getline(all, line);) lines.push_back(line);
}

std::optional<std::string> ScriptSource::nextLine() {
    if (!fromStdin) {
        if (lastLine >= static_cast<int>(lines.size())) return std::nullopt;
        return lines[lastLine++];
    }
    std::string line;
    char c = 0;
    bool any = false;
    for (;;) {
        // One byte per call, so nothing after the newline is taken from the descriptor.
        ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        any = true;
        if (c == '\n') break;
        line.push_back(c);
    }
    // An empty line has set any, so it returns "" rather than the end.
    if (!any) return std::nullopt;
    ++lastLine;
    return line;
}

void ScriptSource::skipTo(int line) {
    if (line > lastLine) lastLine = fromStdin ? line : std::min(line, static_cast<int>(lines.size()));
}
