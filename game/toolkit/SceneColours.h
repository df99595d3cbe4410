#pragma once
// The colour each scene clears to: what a screen wider or taller than the
// scene's background shows around it, matched to the top of that background
// (the part a 4:3 screen shows more of) so the picture never ends in black.
#include <string>

#include "engine/core/Types.h"

// By the class name of the scene's layer; a soft cream for any other scene.
eng::Color4F clearColourOf(const std::string& layerClass);
