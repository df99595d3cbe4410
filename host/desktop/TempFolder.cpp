/*
 * Makes a temporary folder, or takes over one made earlier, and removes it with its contents on
 * destruction. An empty path means there is nothing to remove.
 */
#include "host/desktop/TempFolder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

TempFolder::~TempFolder() {
    if (path.empty()) return;
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

namespace {
const char* const kMark = ".made-by-cradle";
}  // namespace

// The destructor will delete whatever is adopted, so a symlink or a folder without the mark is
// refused and path stays as it was.
bool TempFolder::adopt(const std::string& folder) {
    std::error_code code;
    if (fs::is_symlink(folder, code) || !fs::is_directory(folder, code)) return false;
    if (!fs::is_regular_file(fs::path(folder) / kMark, code)) return false;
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
    // Without the mark create still succeeds, but adopt would refuse this folder.
    std::FILE* mark = std::fopen((fs::path(path) / kMark).c_str(), "w");
    if (mark) std::fclose(mark);
    return true;
}
