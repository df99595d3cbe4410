// The desktop game: the window host, or the headless runner that plays an
// automation script (docs/automation.md).
#include <malloc.h>

#include <csignal>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "host/shared/FaultReport.h"
#include "host/automation/HeadlessRunner.h"
#include "host/shared/LaunchOptions.h"
#include "host/automation/TextFormat.h"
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

#if defined(__SANITIZE_ADDRESS__)
// Leaks LeakSanitizer is told are not the game's. libdbus keeps its
// process-wide state (made when SDL looks for the session bus, by way of the
// X display when no bus address is set) until dbus_shutdown(), which SDL
// leaves to the application and which is unsafe while any other library in
// the process may still use dbus: the state stays until exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

int main(int argc, char** argv) {
    installFaultHandlers();
    // A file-size limit (ulimit -f) makes a write fail with EFBIG, a failed
    // save the game reports, instead of killing the game mid-save.
    std::signal(SIGXFSZ, SIG_IGN);
    // Messages quote what came from outside (arguments, script lines, file
    // names, stored values): never a terminal escape.
    PrintableBuffer printableErrors(std::cerr.rdbuf());
    std::ostream errors(&printableErrors);
    giveFreedPicturesBack();
    std::string program = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "cradle";
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    ParsedOptions parsed = parseLaunchOptions(arguments);
    if (!parsed.error.empty()) {
        errors << program << ": " << parsed.error << "\n(" << program << " --help lists the options)\n";
        return 2;
    }
    if (parsed.options.version) {
        std::cout << program << ' ' << CRADLE_VERSION << '\n';
        return 0;
    }
    if (parsed.options.help) {
        std::cout << program << ' ' << CRADLE_VERSION << ", a children's game about caring for a mother and her newborn baby\n\n"
                  << usageText(program);
        return 0;
    }
    std::string folder = binaryFolder(argc > 0 ? argv[0] : "cradle");
    if (!parsed.options.headless) {
        WindowHost window(parsed.options, folder, std::cout, errors);
        return window.run();
    }
    HeadlessRunner runner(parsed.options, folder, std::cout, errors);
    return runner.run();
}
