#pragma once
// What every fuzzer shares: a scratch folder of its own (in memory when the
// machine has /dev/shm) where each input is written as the file the game
// would read, and a quiet log that is drained after every input so that a
// long run does not hold millions of lines.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/services/Log.h"

namespace fuzz {

// Made on first use, removed with the process however a run ends short of
// a crash.
struct ScratchFolder {
    std::string path;
    ScratchFolder() {
        namespace fs = std::filesystem;
        std::error_code code;
        fs::path base = fs::is_directory("/dev/shm", code) ? fs::path("/dev/shm") : fs::temp_directory_path();
        path = (base / ("cradle-fuzz-" + std::to_string(::getpid()))).string();
        fs::create_directories(path, code);
        eng::Log::setEcho(false);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

inline const std::string& scratchFolder() {
    static const ScratchFolder folder;
    return folder.path;
}

// Writes the bytes as scratchFolder()/name and returns the full path.
inline std::string writeScratch(const std::string& name, const uint8_t* data, size_t size) {
    std::string path = scratchFolder() + "/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
    return path;
}

inline std::string writeScratch(const std::string& name, const std::string& text) {
    return writeScratch(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Every line written for this input; each must stay a readable length.
inline void drainLog() {
    for (const std::string& line : eng::Log::takeLines()) {
        if (line.size() > eng::Log::kLongestLine) std::abort();
    }
}

}  // namespace fuzz
