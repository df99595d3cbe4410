#pragma once
// Missing and damaged asset files are said once each: the first time a file
// lets the game down, one log line names it and says what is wrong; later
// uses of the same file are silent (the game plays on with a placeholder,
// silence or an empty effect). A new search path starts afresh, since it may
// hold a good copy.
#include <string>

namespace eng {

// Logs the line (printf-style) unless `file` has been reported before.
void reportAssetProblem(const std::string& file, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Whether `file` has been reported since the last fresh start.
bool assetProblemReported(const std::string& file);
// Forgets every report (a new search path).
void forgetAssetProblems();

}  // namespace eng
