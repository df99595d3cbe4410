#pragma once
// Where files live: the asset search path (read-only game data) and the
// writable folder (the store, screenshots). Paths are plain strings; asset
// names may contain spaces and parentheses.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace eng {

// `what` FILE: the system's reason, for messages about a file.
std::string systemProblem(const std::string& what, const std::string& file);

// Writes `bytes` into `fd`, the new file `temporary` beside `path`, syncs and
// closes it, then renames it over `path`: a reader or a crash sees the old
// file or the new one. On failure `temporary` is removed. Returns the
// problem, empty when written.
std::string writeThenRename(int fd, const std::string& temporary, const std::string& path, const std::string& bytes);

class FileUtils {
public:
    static FileUtils& instance();

    // Folders searched in order for a relative asset name. Earlier folders
    // win, so a real asset folder placed first replaces the placeholder pack
    // file by file.
    void setSearchPaths(std::vector<std::string> folders);
    void addSearchPath(const std::string& folder, bool front = false);
    const std::vector<std::string>& searchPaths() const { return searchFolders; }

    // The full path of an asset: absolute paths (the game's own, and tests')
    // are kept as they are; a relative name is looked up along the search
    // path. Empty when missing, and for a name with a ".." part, which would
    // climb out of the folders searched.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;

    // Whether a name that an asset file gives for another (a particle
    // effect's picture, a skeleton atlas's page) stays inside the folders
    // searched: relative, without a ".." part.
    static bool isInsideName(const std::string& name);

    // Asset files are read whole (pictures, effects, skeletons, sounds): one
    // larger than this is refused before it is read, so a damaged pack
    // cannot take all memory. The game's largest assets are a few MB.
    static constexpr uintmax_t kLargestAssetFile = 64u << 20;
    // Tests lower it rather than write such files.
    void setLargestAssetFile(uintmax_t bytes) { largestAsset = bytes; }
    // What keeps the found asset at `fullPath` from being read whole (its
    // size beyond the limit), or empty.
    std::string sizeProblem(const std::string& fullPath) const;

    // The whole file as bytes, or nothing (with `problem` saying why) when it
    // is missing, cannot be read or is larger than the limit.
    std::optional<std::string> readFile(const std::string& name, std::string* problem = nullptr) const;

    // Folder for files the game writes, always ending in '/'. Created on
    // demand when set.
    void setWritablePath(const std::string& folder);
    std::string getWritablePath() const;

private:
    std::vector<std::string> searchFolders;
    std::string writableFolder;
    uintmax_t largestAsset = kLargestAssetFile;
};

}  // namespace eng
