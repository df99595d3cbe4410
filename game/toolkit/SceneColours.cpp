/*
 * Finds a scene's clear colour by class name in a fixed table and unpacks it into opaque float
 * channels.
 */
#include "game/toolkit/SceneColours.h"

#include <cstdint>

namespace {

struct SceneColour {
    const char* layerClass;
    uint32_t rgb;
};

// The sky, the map's sky, the loading screen's sky, then the walls of the rooms.
constexpr SceneColour kSceneColours[] = {
    {"MainScreen", 0x82c8ff},   {"LevelScreen", 0x78c3fa}, {"Loading_Screen", 0xb9a6e6},
    {"Mommy_Eating", 0xf8e6c6}, {"Dressup", 0xf7d1e2},     {"SpaView", 0xc6ebe6},
    {"MommyCleaning", 0xd1e6f8}, {"Mommy_Born", 0xdbf0db}, {"BabyCare", 0xfaebc6},
    {"Baby_Eating", 0xffe6c6},  {"BabyPlaying", 0xe0d6f5}, {"BabySleeping", 0x8989b3},
};
constexpr uint32_t kOtherScenes = 0xf8e6c6;

eng::Color4F fromRgb(uint32_t rgb) {
    return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f, static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
            static_cast<float>(rgb & 0xff) / 255.0f, 1.0f};
}

}  // namespace

eng::Color4F clearColourOf(const std::string& layerClass) {
    // The match is exact and case-sensitive, so an empty or misspelt name gets kOtherScenes.
    for (const SceneColour& row : kSceneColours)
        if (layerClass == row.layerClass) return fromRgb(row.rgb);
    return fromRgb(kOtherScenes);
}
