#pragma once
// The player's own folder for the windowed game: the persistent store, the
// picture the share button writes and F12 screenshots. It is
// $XDG_DATA_HOME/cradle, or ~/.local/share/cradle when XDG_DATA_HOME is not
// set or not an absolute path (as the XDG base directory rules say).
#include <string>

// The folder, ending in '/', from the two variables (either may be null);
// the password database stands in for a missing HOME. Empty when no home
// folder can be found at all.
std::string dataFolderFor(const char* xdgDataHome, const char* home);
// The same, from this process's environment.
std::string dataFolder();

// Makes the folder and its parents; false, with `error`, when that fails.
bool makeFolder(const std::string& folder, std::string& error);

// Why a file cannot be written in its folder (missing, not a folder, not
// writable), or empty when it can.
std::string folderWriteProblem(const std::string& file);

// `folder` + "screenshot-NNN.png" with the first number not yet taken, so
// earlier screenshots are never overwritten.
std::string nextScreenshotPath(const std::string& folder);
