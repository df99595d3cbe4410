// Around the backgrounds: a screen wider than 21:9 or squarer than 4:3 shows
// the scene's own colour where no picture reaches, never black. The cradle
// binary beside this test takes a headless screenshot at such a size.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/TestFolder.h"

namespace fs = std::filesystem;

namespace {

// The pixel's RGB as 0xRRGGBB, or -1 when the picture cannot be read.
long pixelAt(const fs::path& png, int x, int y) {
    SDL_Surface* loaded = IMG_Load(png.c_str());
    if (!loaded) return -1;
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(loaded);
    if (!rgb || x >= rgb->w || y >= rgb->h) {
        SDL_FreeSurface(rgb);
        return -1;
    }
    const auto* p = static_cast<const uint8_t*>(rgb->pixels) + y * rgb->pitch + x * 3;
    long value = (long{p[0]} << 16) | (long{p[1]} << 8) | p[2];
    SDL_FreeSurface(rgb);
    return value;
}

}  // namespace

TEST(SceneColoursTest, ScreensBeyondTheBackgroundsShowTheScenesColour) {
    struct Case {
        const char* options;  // the size, and the level (none: the title)
        int x, y;             // a pixel beyond every picture of the scene
        long rgb;
    } cases[] = {
        {"--size 4000x768", 2, 384, 0x82c8ff},                // the title's sky, left of its sea
        {"--size 1024x1024 --level 0", 512, 2, 0x78c3fa},     // the map's sky, above the map
        {"--size 1024x1024 --level 9", 512, 2, 0x8989b3},     // the night room's wall
    };
    fs::path cradle = fs::read_symlink("/proc/self/exe").parent_path() / "cradle";
    ASSERT_TRUE(fs::exists(cradle)) << "build the cradle target: " << cradle;
    TestFolder folder{"cradle-scene-colours"};
    int n = 0;
    for (const Case& c : cases) {
        fs::path shot = folder.path() / ("shot" + std::to_string(++n) + ".png");
        fs::path script = folder.path() / "script";
        std::ofstream(script) << "wait 2\nscreenshot " << shot.string() << "\n";
        std::string command = "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + cradle.string() +
                              " --headless " + c.options + " --script " + script.string() + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << c.options;
        EXPECT_EQ(pixelAt(shot, c.x, c.y), c.rgb) << c.options << std::hex << " expected 0x" << c.rgb;
    }
}
