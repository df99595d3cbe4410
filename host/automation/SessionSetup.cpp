/*
 * Reads the values of `setup` lines and merges them into the launch options. Each item has one
 * reader that gives a value or nothing; checkSetupItem uses it to accept or refuse a line during
 * parsing, and gatherSetup uses it again to keep the value, so the two cannot disagree. applySetup
 * then copies size, seed and level, while the store stays in SessionSetup for the caller to use.
 */
#include "host/automation/SessionSetup.h"

#include <limits>

#include "engine/services/StoreText.h"

#include "host/automation/ScriptCommand.h"
#include "host/automation/TextFormat.h"

namespace {

// "1365x768" with both sides from 1 to 16384, as --size takes it.
std::optional<std::pair<int, int>> readSize(std::string_view text) {
    size_t x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    auto w = parseInteger(text.substr(0, x));
    // The split is at the first 'x', so "10x20x30" fails because "20x30" is not an integer.
    auto h = parseInteger(text.substr(x + 1));
    // The range is tested on the wide integers, before the casts to int could lose anything.
    if (!w || !h || *w <= 0 || *h <= 0 || *w > 16384 || *h > 16384) return std::nullopt;
    return std::pair<int, int>{static_cast<int>(*w), static_cast<int>(*h)};
}

std::optional<uint32_t> readSeed(std::string_view text) {
    auto n = parseInteger(text);
    if (!n || *n < 0 || *n > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    return static_cast<uint32_t>(*n);
}

std::optional<int> readLevel(std::string_view text) {
    auto n = parseInteger(text);
    if (!n || *n < 0 || *n > 1000) return std::nullopt;
    return static_cast<int>(*n);
}

// Read as the store reads its file: only the values a store holds are
// kept, so the copy written back is flat however deep the line nests.
std::optional<std::string> readStore(std::string_view text) {
    std::string problem;
    std::optional<eng::StoreText> parsed = eng::parseStoreText(text, problem);
    if (!parsed) return std::nullopt;
    return eng::storeJson(parsed->values, false);
}

}  // namespace

std::string checkSetupItem(std::string_view item, std::string_view value) {
    if (item == "size") return readSize(value) ? "" : "setup size wants WIDTHxHEIGHT in pixels, such as 1365x768";
    if (item == "seed") return readSeed(value) ? "" : "setup seed wants a whole number from 0 to 4294967295";
    if (item == "level") return readLevel(value) ? "" : "setup level wants a level number, 0 for the level map";
    if (item == "store") return readStore(value) ? "" : "setup store wants the store as one JSON object, such as {\"music\":true}";
    return "unknown setup \"" + std::string(item) + "\"; usage: setup size WxH | seed N | level N | store JSON";
}

SessionSetup gatherSetup(const std::vector<std::string>& lines, std::string& problem, int& badLine) {
    SessionSetup setup;
    bool commandSeen = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        ParsedLine parsed = parseScriptLine(lines[i], static_cast<int>(i) + 1);
        // Blank lines, comments and lines with errors are passed over without a report and do not
        // count as commands, so a setup line may follow them.
        if (parsed.kind != ParsedLine::Command) continue;
        const ScriptCommand& c = parsed.command;
        if (c.verb != Verb::Setup) {
            commandSeen = true;
            continue;
        }
        if (commandSeen) {
            // What was gathered so far is still returned, so the caller has to look at `problem`.
            // `badLine` is written only in this case.
            problem = "setup lines must come before every other command: the game starts before the first one";
            badLine = c.line;
            return setup;
        }
        // When an item is set twice, the later line wins.
        if (c.text == "size") setup.size = readSize(c.value);
        if (c.text == "seed") setup.seed = readSeed(c.value);
        if (c.text == "level") setup.level = readLevel(c.value);
        if (c.text == "store") setup.store = readStore(c.value);
    }
    return setup;
}

void applySetup(const SessionSetup& setup, LaunchOptions& options) {
    if (setup.size && !options.sizeGiven) {
        options.frameWidth = setup.size->first;
        options.frameHeight = setup.size->second;
    }
    if (setup.seed && !options.seedGiven) options.seed = *setup.seed;
    // The level is tested for being present, not for its value, so a 0 (the level map) from the
    // command line also wins.
    if (setup.level && !options.level) options.level = setup.level;
}
