/*
 * Hands out script lines one by one from a file or from standard input. A file is read, checked
 * and split in the constructor, and nextLine then walks the stored lines; for standard input the
 * constructor reads nothing and nextLine collects bytes up to a line break. Both count in
 * lastLine, which for a file is also the index of the next line and which skipTo moves forward.
 * Refusals are left in readError.
 */
#include "host/automation/ScriptSource.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

ScriptSource::ScriptSource(const std::string& name) : fromStdin(name == "-"), shownName(fromStdin ? "stdin" : name) {
    if (fromStdin) return;
    std::error_code code;
    if (std::filesystem::is_directory(name, code)) {
        readError = "cannot read script " + name + ": it is a folder";
        return;
    }
    std::ifstream file(name, std::ios::binary);
    if (!file) {
        readError = "cannot read script " + name + ": " + std::strerror(errno);
        return;
    }
    // Read in pieces up to the bound, so that a device that never ends
    // (/dev/zero) is refused rather than read until memory runs out.
    std::string text;
    char piece[65536];
    // The last piece is usually short, which makes read() fail; gcount() keeps its bytes from
    // being lost.
    while (file.read(piece, sizeof piece) || file.gcount() > 0) {
        text.append(piece, static_cast<size_t>(file.gcount()));
        if (text.size() > kLargestScript) {
            readError = "script " + name + " is larger than " + std::to_string(kLargestScript >> 20) + " MB";
            return;
        }
    }
    if (file.bad()) {
        readError = "cannot read script " + name;
        return;
    }
    std::istringstream all(text);
    for (std::string line; std::getline(all, line);) {
        if (line.size() > kLongestLine && line.size() > longestFor(line)) {
            readError = tooLong(static_cast<int>(lines.size()) + 1, longestFor(line));
            // Cleared so that no part of a refused script can be played.
            lines.clear();
            return;
        }
        lines.push_back(line);
    }
}

size_t ScriptSource::longestFor(const std::string& line) {
    size_t word = line.find_first_not_of(" \t");
    // A blank must follow the word, so "setups" gets the ordinary limit.
    bool setup = word != std::string::npos && line.compare(word, 5, "setup") == 0 && word + 5 < line.size() &&
                 (line[word + 5] == ' ' || line[word + 5] == '\t');
    return setup ? kLongestSetupLine : kLongestLine;
}

std::string ScriptSource::tooLong(int line, size_t longest) const {
    return shownName + " line " + std::to_string(line) + ": longer than " + std::to_string(longest) + " bytes";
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
        ssize_t n = ::read(STDIN_FILENO, &c, 1);
        // A signal can interrupt the read before a byte arrives; that is not the end of the input.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        any = true;
        if (c == '\n') break;
        line.push_back(c);
        if (line.size() > kLongestLine && line.size() > longestFor(line)) {
            // Nothing sensible follows in that line; the script ends here.
            readError = tooLong(lastLine + 1, longestFor(line));
            return std::nullopt;
        }
    }
    // An empty line still had its line break and is returned as "", and a last line without one is
    // returned too.
    if (!any) return std::nullopt;
    ++lastLine;
    return line;
}

void ScriptSource::skipTo(int line) {
    // Never moves back. For a file the count stops at the end, which nextLine's bounds check then
    // sees.
    if (line > lastLine) lastLine = fromStdin ? line : std::min(line, static_cast<int>(lines.size()));
}
