// The desktop game: the window host, or the headless runner that plays an
// automation script (docs/automation.md).
#include <malloc.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "host/desktop/FaultReport.h"
#include "host/desktop/HeadlessRunner.h"
#include "host/desktop/LaunchOptions.h"
#include "host/desktop/WindowHost.h"

namespace {

// glibc raises its mmap threshold each time a large block is freed, up to
// 32 MB, so the decoded pictures of a level left behind stay in the heap
// and the peak climbs round after round. A fixed threshold keeps every
// block of 128 KiB or more in its own mapping, given back when freed.
void giveFreedPicturesBack() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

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
    giveFreedPicturesBack();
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
