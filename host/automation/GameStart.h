#pragma once
// The steps both desktop modes take to start the game: where the assets are
// found, and the launch itself (with the level of --level).
#include <iosfwd>
#include <optional>
#include <string>

#include "host/automation/LaunchOptions.h"

class AppDelegate;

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

// The launch sequence, then what a tap on the level map does for --level:
// the level number first, then the route. Call it with the frame size, the
// store and the host in place.
void launchGame(AppDelegate& app, std::optional<int> level);
