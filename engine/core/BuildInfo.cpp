/*
 * Reports the build type from a macro set at compile time and whether AddressSanitizer is compiled
 * in, found through the compiler's own macros.
 */
#include "engine/core/BuildInfo.h"

#include <cstring>

#ifndef CRADLE_BUILD_TYPE
#define CRADLE_BUILD_TYPE ""
#endif

namespace eng {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

}  // namespace

std::string buildType() {
    std::string type = *CRADLE_BUILD_TYPE ? CRADLE_BUILD_TYPE : "no build type";
    if (kSanitized) type += ", AddressSanitizer";
    return type;
}

// The match is exact, so "RelWithDebInfo" does not count as a timing build.
bool isTimingBuild() { return !kSanitized && std::strcmp(CRADLE_BUILD_TYPE, "Release") == 0; }

}  // namespace eng
