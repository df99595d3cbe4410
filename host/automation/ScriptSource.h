#pragma once
// Where script lines come from: a whole file, read and checked before the
// first line runs, or standard input, read one line at a time as it
// arrives. Standard input is read without buffering ahead, so lines that
// have not been carried out yet stay in the pipe for the game that takes
// over after a restart.
#include <optional>
#include <string>
#include <vector>

#include "engine/services/StoreText.h"

class ScriptSource {
public:
    // No script comes near these: a longer file or line is refused with a
    // message instead of filling memory. A `setup` line may be as long as
    // the largest store, which `setup store` carries whole.
    static constexpr size_t kLargestScript = 16u << 20;
    static constexpr size_t kLongestLine = 65536;
    static constexpr size_t kLongestSetupLine = eng::kLargestStoreText + 64;

    // "-" is standard input. Check `error()` after construction.
    explicit ScriptSource(const std::string& name);

    // Set when the file cannot be read, and when a line of standard input
    // turns out too long (nextLine() then ends the script).
    const std::string& error() const { return readError; }
    // The name messages use: the file as given, or "stdin".
    const std::string& displayName() const { return shownName; }
    // The next line, or nothing at the end.
    std::optional<std::string> nextLine();
    // Number of the line nextLine() gave last (1-based).
    int lineNumber() const { return lastLine; }
    // Standard input, read as lines arrive.
    bool isStream() const { return fromStdin; }
    // Every line of a file script (empty for standard input).
    const std::vector<std::string>& fileLines() const { return lines; }
    // Moves past lines up to `line` (a restarted file script goes on after
    // the restart line; standard input is already past it).
    void skipTo(int line);

private:
    // The limit for `line` (or the start of it read so far).
    static size_t longestFor(const std::string& line);
    std::string tooLong(int line, size_t longest) const;

    bool fromStdin = false;
    std::string shownName;
    std::string readError;
    std::vector<std::string> lines;
    int lastLine = 0;
};
