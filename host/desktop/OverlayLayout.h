#pragma once
// Where the desktop host draws what the ad SDK and the host activity would
// show, in the drawable's pixels (origin top left). Sizes follow the window
// height, measured against the game's 768 design rows, so the boxes keep
// their share of the screen at any window size.
//
// Position code 4 of the rectangle banner (the only one the game uses) is
// the bottom-left corner: the exit popup's buttons are on the right and the
// loading screen's text in the middle. Other codes are drawn there too.

struct PixelBox {
    float x = 0, y = 0, w = 0, h = 0;
    // Edges count as inside.
    bool contains(float px, float py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
};

struct OverlayLayout {
    float scale = 1;  // pixels per design row
    PixelBox screen;
    PixelBox banner, bannerClose;          // top centre
    PixelBox rectangle, rectangleClose;    // bottom left
    PixelBox fullScreenClose;              // interstitial and rewarded video, top right
    PixelBox videoBar;                     // the rewarded video's progress
    PixelBox notice;                       // the toast strip, below the banner

    static OverlayLayout forScreen(float width, float height);
};
