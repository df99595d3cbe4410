/*
 * Remembers reported names in one process-wide set, keyed by the exact string passed, so two
 * spellings of one path count as two files.
 */
#include "engine/services/AssetProblems.h"

#include <cstdarg>
#include <set>

#include "engine/services/Log.h"

namespace eng {
namespace {

std::set<std::string>& reported() {
    static std::set<std::string> files;
    return files;
}

}  // namespace

void reportAssetProblem(const std::string& file, const char* format, ...) {
    // insert() looks up and records in one step; a repeat returns before anything is formatted.
    if (!reported().insert(file).second) return;
    va_list args;
    va_start(args, format);
    logv(format, args);
    va_end(args);
}

bool assetProblemReported(const std::string& file) { return reported().count(file) > 0; }

void forgetAssetProblems() { reported().clear(); }

}  // namespace eng
