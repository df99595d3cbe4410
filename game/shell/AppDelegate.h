#pragma once
// Starts the game once the host has its drawing surface: fits the design
// area to the screen, starts the music, seeds the persistent flags on the
// first start and shows the title screen. Going to the background stops the
// frame loop; coming back restarts it.
#include "engine/core/Types.h"

class AppDelegate {
public:
    // What the game asks of the drawing surface.
    struct ContextAttributes {
        int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8, multisamples = 0;
    };
    static ContextAttributes contextAttributes() { return {}; }

    // The launch sequence; returns true.
    bool applicationDidFinishLaunching();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();

    // Fits the 1300 x 768 design area to a frame of the given pixel size,
    // sets `WidthAdjust` and logs the resulting design resolution.
    static void fitDesignArea(eng::Size framePixels);
};
