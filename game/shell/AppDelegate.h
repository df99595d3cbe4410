#pragma once
// Starts the game once the host has its drawing surface: fits the design
// area to the screen, starts the music, seeds the persistent flags on the
// first start and shows the title screen. Going to the background stops the
// frame loop; coming back restarts it.
#include <cstdint>
#include <optional>

#include "engine/core/Types.h"

class AppDelegate {
public:
    // What the game asks of the drawing surface.
    struct ContextAttributes {
        int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8, multisamples = 0;
    };
    static ContextAttributes contextAttributes() { return {}; }

    // The one start of the game, for every host: seeds the game's generator,
    // runs the launch sequence, and for a launch into a level (--level) goes
    // there as a tap on the level map would. The host has opened the store
    // and installed itself in the host bridge before.
    void start(uint32_t seed, std::optional<int> level = std::nullopt);
    // The engine's start-up on the phone calls this once a drawing surface
    // exists: the start with a fresh seed. Returns true.
    bool applicationDidFinishLaunching();
    // A seed of its own for every start (a window without --seed, the page,
    // the phone).
    static uint32_t freshSeed();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();

    // Fits the 1300 x 768 design area to a frame of the given pixel size,
    // sets `WidthAdjust` and logs the resulting design resolution.
    static void fitDesignArea(eng::Size framePixels);

private:
    void launch();
};
