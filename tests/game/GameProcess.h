#pragma once
// The game binary run as its own process by a test: the binary beside the
// test, a shell command's exit status and output, files read whole.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// The environment of a game with no display and no sound device.
inline constexpr const char* kOffscreen = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy";

struct GameRun {
    int status = -1;
    std::string out, err;
};

inline std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The cradle binary the build puts beside the test binary.
inline std::filesystem::path cradleBinary() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "cradle";
}

// Runs `command` in the shell, its output kept in `folder`'s "out" and "err".
inline GameRun runInShell(const std::string& command, const std::filesystem::path& folder) {
    int raw = std::system(
        ("{ " + command + "; } >" + (folder / "out").string() + " 2>" + (folder / "err").string()).c_str());
    GameRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = readAll(folder / "out");
    run.err = readAll(folder / "err");
    return run;
}
