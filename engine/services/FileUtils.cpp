/*
 * Finds asset files by name, reads them whole into memory, and finishes saves through a temporary
 * file. Lookups go through fullPathForFilename(), which tries the search folders in order, and
 * readFile() loads what it finds, up to the `largestAsset` limit. Changing the search folders also
 * clears the reported asset problems. writeThenRename() works on a descriptor that its caller has
 * already opened.
 */
#include "engine/services/FileUtils.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/services/AssetProblems.h"
#include "engine/services/Log.h"

namespace eng {
namespace {
namespace fs = std::filesystem;

// write() may take only part of the bytes or be interrupted by a signal, so the loop goes on from
// `done` until all are out.
bool writeAll(int fd, const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        ssize_t count = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        done += static_cast<size_t>(count);
    }
    return true;
}

bool isRegularFile(const std::string& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

std::string withTrailingSlash(std::string folder) {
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

// Compares whole pieces between slashes, so "a/../b" is refused while "a..b" passes.
bool FileUtils::isInsideName(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    for (size_t start = 0; start <= name.size();) {
        size_t end = std::min(name.find('/', start), name.size());
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return {};
    if (name.front() == '/') return isRegularFile(name) ? name : std::string();
    if (!isInsideName(name)) return {};
    // With no search path set, a relative name is taken from the current folder.
    if (searchFolders.empty()) return isRegularFile(name) ? name : std::string();
    // The first folder that holds the file wins, so one added at the front overrides the later
    // ones.
    for (const std::string& folder : searchFolders) {
        std::string candidate = withTrailingSlash(folder) + name;
        if (isRegularFile(candidate)) return candidate;
    }
    return {};
}

bool FileUtils::isFileExist(const std::string& name) const {
    return !fullPathForFilename(name).empty();
}

std::string FileUtils::sizeProblem(const std::string& fullPath) const {
    std::error_code error;
    uintmax_t size = fs::file_size(fullPath, error);
    // A failed size query gives no problem text; readFile() then goes on to open the file and
    // reports what fails there.
    if (error || size <= largestAsset) return {};
    return "it is " + std::to_string(size) + " bytes, more than the " + std::to_string(largestAsset) +
           " an asset file may have";
}

std::optional<std::string> FileUtils::readFile(const std::string& name, std::string* problem) const {
    auto fail = [problem](std::string why) {
        if (problem) *problem = std::move(why);
        return std::nullopt;
    };
    std::string path = fullPathForFilename(name);
    if (path.empty()) return fail("it is missing");
    if (std::string tooLarge = sizeProblem(path); !tooLarge.empty()) return fail(tooLarge);
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("it cannot be opened");
    // Read up to the limit only: the file may grow while it is read.
    std::string bytes;
    char piece[65536];
    // The last, short piece puts the stream in a failed state yet still holds data, hence the
    // gcount() test: 70000 bytes come as 65536, then 4464, then 0.
    while (in.read(piece, sizeof piece) || in.gcount() > 0) {
        bytes.append(piece, static_cast<size_t>(in.gcount()));
        if (bytes.size() > largestAsset) return fail("it grew beyond what an asset file may have");
    }
    if (in.bad()) return fail("it cannot be read");
    return bytes;
}

void FileUtils::setWritablePath(const std::string& folder) {
    writableFolder = withTrailingSlash(folder);
    if (writableFolder.empty()) return;
    std::error_code error;
    fs::create_directories(writableFolder, error);
    if (error) log("cannot create writable folder %s: %s", writableFolder.c_str(), error.message().c_str());
}

std::string FileUtils::getWritablePath() const {
    return writableFolder.empty() ? "./" : writableFolder;
}

// Reads errno, so call it right after the failing call, before another one can change it.
std::string systemProblem(const std::string& what, const std::string& file) {
    return what + " " + file + ": " + std::strerror(errno);
}

// Takes over `fd` and closes it on every path. The sync comes before the rename so that `path` is
// not switched to data still waiting to reach the disk; until the rename succeeds, a file already
// there keeps its content. `temporary` must be on the same file system as `path`, since rename()
// cannot cross to another. Returns an empty text on success.
std::string writeThenRename(int fd, const std::string& temporary, const std::string& path, const std::string& bytes) {
    std::string problem;
    if (!writeAll(fd, bytes)) problem = systemProblem("cannot write", temporary);
    else if (::fsync(fd) != 0) problem = systemProblem("cannot sync", temporary);
    // close() runs even after an earlier failure, but the first problem is the one kept.
    if (::close(fd) != 0 && problem.empty()) problem = systemProblem("cannot close", temporary);
    if (problem.empty() && std::rename(temporary.c_str(), path.c_str()) != 0)
        problem = systemProblem("cannot rename over", path);
    if (!problem.empty()) ::unlink(temporary.c_str());
    return problem;
}

}  // namespace eng
