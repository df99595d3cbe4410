#include "host/shared/TempFolder.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

TempFolder::~TempFolder() {
    if (path.empty()) return;
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

namespace {
const char* const kMark = ".made-by-cradle";

// The mark names the process that made the folder. A restart runs the new
// game in the same process (exec), so only that process, the runner that
// made it, ever takes a folder over: the mark of another run, an empty mark
// or one written by hand does not match.
std::string markText() { return "cradle " + std::to_string(::getpid()) + "\n"; }
}  // namespace

bool TempFolder::adopt(const std::string& folder) {
    std::error_code code;
    if (fs::is_symlink(folder, code) || !fs::is_directory(folder, code)) return false;
    fs::path mark = fs::path(folder) / kMark;
    if (fs::is_symlink(mark, code) || !fs::is_regular_file(mark, code)) return false;
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || info.st_uid != ::getuid()) return false;
    std::ifstream in(mark, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text != markText()) return false;
    path = folder;
    return true;
}

bool TempFolder::create(std::string& error) {
    std::error_code code;
    fs::path base = fs::temp_directory_path(code);
    if (code) base = "/tmp";
    std::string pattern = (base / "cradle-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        error = "cannot make a temporary folder in " + base.string() + ": " + std::strerror(errno);
        return false;
    }
    path = pattern;
    std::ofstream(fs::path(path) / kMark, std::ios::binary) << markText();
    return true;
}
