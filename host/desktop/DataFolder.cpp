/*
 * Works out where the game's files go, creates that folder, explains why a file could not be
 * written and picks free screenshot names. Nothing here throws for a missing folder: problems come
 * back as text or an empty string.
 */
#include "host/desktop/DataFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

std::string dataFolderFor(const char* xdgDataHome, const char* home) {
    if (xdgDataHome && xdgDataHome[0] == '/') return (fs::path(xdgDataHome) / "cradle").string() + "/";
    std::string homeFolder = home && *home ? home : "";
    if (homeFolder.empty()) {
        // An empty HOME counts as missing, like an unset one.
        if (const passwd* user = getpwuid(getuid()); user && user->pw_dir) homeFolder = user->pw_dir;
    }
    if (homeFolder.empty()) return {};
    return (fs::path(homeFolder) / ".local" / "share" / "cradle").string() + "/";
}

std::string dataFolder() { return dataFolderFor(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")); }

bool makeFolder(const std::string& folder, std::string& error) {
    std::error_code code;
    fs::create_directories(folder, code);
    if (!code && fs::is_directory(folder, code)) return true;
    // With no error code, the path exists but is something other than a folder.
    error = code ? code.message() : "not a folder";
    return false;
}

std::string folderWriteProblem(const std::string& file) {
    fs::path parent = fs::path(file).parent_path();
    // A bare name such as "store.json" has no parent part and lands in the current folder.
    if (parent.empty()) parent = ".";
    std::error_code code;
    if (!fs::exists(parent, code)) return parent.string() + " does not exist";
    if (!fs::is_directory(parent, code)) return parent.string() + " is not a folder";
    if (access(parent.c_str(), W_OK) != 0) return parent.string() + " is not writable (" + std::strerror(errno) + ")";
    return {};
}

std::string nextScreenshotPath(const std::string& folder) {
    std::error_code code;
    for (int n = 1;; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "screenshot-%03d.png", n);
        // Joined without a separator, so the folder must end in '/', as dataFolderFor returns it.
        std::string path = folder + name;
        if (!fs::exists(path, code)) return path;
    }
}
