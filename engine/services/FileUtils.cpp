/*
 * Resolves asset names to paths and reads the files, and keeps the folder for written files.
 * Reading and existence checks both go through fullPathForFilename(), so they agree on which copy
 * of a name is used. Lookups go to the disk each time, with no cache, while changing the search
 * folders also clears the asset problem reports.
 */
#include "engine/services/FileUtils.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/services/AssetProblems.h"
#include "engine/services/Log.h"

namespace eng {
namespace {
namespace fs = std::filesystem;

bool isRegularFile(const std::string& path) {
    // The error_code overload does not throw: a missing or unreachable path simply counts as no
    // regular file.
    std::error_code error;
    return fs::is_regular_file(path, error);
}

std::string withTrailingSlash(std::string folder) {
    // An empty folder stays empty, since adding a slash would turn it into the root. "data"
    // becomes "data/", and "data/" is unchanged.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}
}  // namespace

FileUtils& FileUtils::instance() {
    static FileUtils shared;
    return shared;
}

void FileUtils::setSearchPaths(std::vector<std::string> folders) {
    searchFolders = std::move(folders);
    forgetAssetProblems();
}

void FileUtils::addSearchPath(const std::string& folder, bool front) {
    if (front) {
        searchFolders.insert(searchFolders.begin(), folder);
    } else {
        searchFolders.push_back(folder);
    }
    forgetAssetProblems();
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return {};
    if (name.front() == '/') return isRegularFile(name) ? name : std::string();
    // With no search path set, a relative name is taken from the current folder.
    if (searchFolders.empty()) return isRegularFile(name) ? name : std::string();
    for (const std::string& folder : searchFolders) {
        std::string candidate = withTrailingSlash(folder) + name;
        if (isRegularFile(candidate)) return candidate;
    }
    return {};
}

bool FileUtils::isFileExist(const std::string& name) const {
    return !fullPathForFilename(name).empty();
}

std::optional<std::string> FileUtils::readFile(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    if (path.empty()) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reaching the end sets only eof and fail; bad means the read itself broke, so partial bytes
    // are discarded. An empty file gives an empty string, not nullopt.
    if (in.bad()) return std::nullopt;
    return bytes;
}

void FileUtils::setWritablePath(const std::string& folder) {
    writableFolder = withTrailingSlash(folder);
    if (writableFolder.empty()) return;
    std::error_code error;
    fs::create_directories(writableFolder, error);
    // A folder that already exists is no error. On failure the path is still kept, so later writes
    // there report their own errors.
    if (error) log("cannot create writable folder %s: %s", writableFolder.c_str(), error.message().c_str());
}

std::string FileUtils::getWritablePath() const {
    return writableFolder.empty() ? "./" : writableFolder;
}

}  // namespace eng
