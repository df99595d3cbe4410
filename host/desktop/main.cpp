// The desktop game: the window host, or the headless runner that plays an
// automation script (docs/automation.md).
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "host/automation/FaultReport.h"
#include "host/automation/HeadlessRunner.h"
#include "host/automation/LaunchOptions.h"
#include "host/desktop/WindowHost.h"

namespace {

// The folder of the running binary, where its placeholder asset pack lives.
std::string binaryFolder(const char* argv0) {
    std::error_code code;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", code);
    if (code) self = std::filesystem::absolute(argv0, code);
    return self.parent_path().string();
}

}  // namespace

int main(int argc, char** argv) {
    installFaultHandlers();
    std::string program = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "cradle";
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    ParsedOptions parsed = parseLaunchOptions(arguments);
    if (!parsed.error.empty()) {
        std::cerr << program << ": " << parsed.error << "\n(" << program << " --help lists the options)\n";
        return 2;
    }
    if (parsed.options.help) {
        std::cout << usageText(program);
        return 0;
    }
    std::string folder = binaryFolder(argc > 0 ? argv[0] : "cradle");
    if (!parsed.options.headless) {
        WindowHost window(parsed.options, folder, std::cout, std::cerr);
        return window.run();
    }
    HeadlessRunner runner(parsed.options, folder, std::cout, std::cerr);
    return runner.run();
}
