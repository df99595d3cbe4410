#pragma once
// Where files live: the asset search path (read-only game data) and the
// writable folder (the store, screenshots). Paths are plain strings; asset
// names may contain spaces and parentheses.
#include <optional>
#include <string>
#include <vector>

namespace eng {

class FileUtils {
public:
    static FileUtils& instance();

    // Folders searched in order for a relative asset name. Earlier folders
    // win, so a real asset folder placed first replaces the placeholder pack
    // file by file.
    void setSearchPaths(std::vector<std::string> folders);
    void addSearchPath(const std::string& folder, bool front = false);
    const std::vector<std::string>& searchPaths() const { return searchFolders; }

    // The full path of an asset: absolute paths are kept as they are; a
    // relative name is looked up along the search path. Empty when missing.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;

    // The whole file as bytes, or nothing when it cannot be read.
    std::optional<std::string> readFile(const std::string& name) const;

    // Folder for files the game writes, always ending in '/'. Created on
    // demand when set.
    void setWritablePath(const std::string& folder);
    std::string getWritablePath() const;

private:
    std::vector<std::string> searchFolders;
    std::string writableFolder;
};

}  // namespace eng
