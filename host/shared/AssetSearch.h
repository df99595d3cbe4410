#pragma once
// Where the hosts find the assets: --assets, then the placeholder pack. The
// start itself is the game's own, one for every host (AppDelegate::start).
#include <iosfwd>
#include <string>

#include "host/shared/LaunchOptions.h"

// The path made absolute and tidied; the path as given when that fails.
std::string absolutePath(const std::string& path);

// The placeholder pack: `assets` beside the binary, or for an installed
// binary the pack where the install put it (from bin/cradle,
// share/cradle/assets; from a Debian package's games/cradle,
// share/games/cradle).
std::string placeholderPackFolder(const std::string& binaryFolder);

// --assets (when given) first, then the placeholder pack.
// False, with a message on `err`, when --assets is not a folder.
bool setUpAssetSearchPath(const LaunchOptions& options, const std::string& binaryFolder, std::ostream& err);
