#pragma once
// How this build was made, printed beside every benchmark's and profile's
// figures: timings of a build with optimisations off or with sanitizers in
// it mean little.
#include <string>

namespace eng {

// The build type ("Release", "Debug", ...), with ", AddressSanitizer" when
// the build carries it.
std::string buildType();
// Whether its timings are worth quoting: a Release build without sanitizers.
bool isTimingBuild();

}  // namespace eng
