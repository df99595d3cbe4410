// The command line: the input is the arguments, separated by zero bytes.
// Parsing must give the options or a message, and a good command line must
// parse the same again from the arguments it hands to a restarted game.
#include <cstdlib>
#include <string_view>
#include <vector>

#include "host/shared/LaunchOptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> arguments;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (!rest.empty()) {
        size_t end = rest.find('\0');
        arguments.emplace_back(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    ParsedOptions parsed = parseLaunchOptions(arguments);
    if (!parsed.error.empty()) return 0;

    std::vector<std::string> again = parsed.options.userArguments;
    for (std::string& carried : carriedArguments(parsed.options.carried)) again.push_back(std::move(carried));
    ParsedOptions reparsed = parseLaunchOptions(again);
    if (!reparsed.error.empty()) std::abort();
    const LaunchOptions& a = parsed.options;
    const LaunchOptions& b = reparsed.options;
    if (a.frameWidth != b.frameWidth || a.frameHeight != b.frameHeight || a.seed != b.seed || a.level != b.level ||
        a.storeFile != b.storeFile || a.scriptFile != b.scriptFile || a.carried.afterLine != b.carried.afterLine ||
        a.carried.frames != b.carried.frames || a.carried.micros != b.carried.micros)
        std::abort();
    return 0;
}
