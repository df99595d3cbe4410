#include "host/shared/AssetSearch.h"

#include <filesystem>
#include <ostream>
#include <vector>

#include "engine/services/FileUtils.h"

namespace fs = std::filesystem;

std::string absolutePath(const std::string& path) {
    std::error_code ignored;
    fs::path full = fs::absolute(path, ignored);
    return full.empty() ? path : full.lexically_normal().string();
}

std::string placeholderPackFolder(const std::string& binaryFolder) {
    // Beside the binary in a build folder; where `cmake --install` puts it
    // for an installed binary.
    std::string besideBinary = binaryFolder + "/assets";
    std::error_code code;
    if (fs::is_directory(besideBinary, code)) return besideBinary;
#ifdef CRADLE_PACK_FROM_BINARY
    fs::path installed = (fs::path(binaryFolder) / CRADLE_PACK_FROM_BINARY).lexically_normal();
    if (fs::is_directory(installed, code)) return installed.string();
#endif
    return besideBinary;
}

// Where the pack was looked for, for the line that says it is missing: an
// installed game names the place it is installed to.
std::string packPlaces(const std::string& binaryFolder) {
    std::string places = "beside the game at " + binaryFolder + "/assets";
#ifdef CRADLE_PACK_FROM_BINARY
    places += " or where it is installed, " +
              (fs::path(binaryFolder) / CRADLE_PACK_FROM_BINARY).lexically_normal().string();
#endif
    return places;
}

bool setUpAssetSearchPath(const LaunchOptions& options, const std::string& binaryFolder, std::ostream& err) {
    std::vector<std::string> searchPath;
    std::error_code code;
    if (!options.assetFolder.empty()) {
        if (!fs::is_directory(options.assetFolder, code)) {
            err << "cradle: --assets " << options.assetFolder << " is not a folder\n";
            return false;
        }
        searchPath.push_back(absolutePath(options.assetFolder));
    }
    std::string pack = placeholderPackFolder(binaryFolder);
    if (fs::is_directory(pack, code)) {
        searchPath.push_back(pack);
    } else if (options.assetFolder.empty()) {
        err << "cradle: no placeholder asset pack " << packPlaces(binaryFolder)
            << "; missing pictures show as placeholders\n";
    }
    eng::FileUtils::instance().setSearchPaths(searchPath);
    return true;
}
