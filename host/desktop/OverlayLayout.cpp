#include "host/desktop/OverlayLayout.h"

#include <algorithm>

namespace {

// A square close control of `side` inside the top-right corner of `box`.
PixelBox closeControl(const PixelBox& box, float side, float inset) {
    return {box.x + box.w - inset - side, box.y + inset, side, side};
}

}  // namespace

OverlayLayout OverlayLayout::forScreen(float width, float height) {
    OverlayLayout l;
    l.scale = std::clamp(height / 768.0f, 0.5f, 4.0f);
    const float s = l.scale;
    l.screen = {0, 0, width, height};

    float bannerWidth = std::min(width, 640 * s);
    l.banner = {(width - bannerWidth) / 2, 0, bannerWidth, 64 * s};
    l.bannerClose = closeControl(l.banner, 28 * s, 18 * s);

    l.rectangle = {12 * s, height - 12 * s - 250 * s, 300 * s, 250 * s};
    l.rectangleClose = closeControl(l.rectangle, 28 * s, 8 * s);

    l.fullScreenClose = closeControl(l.screen, 48 * s, 20 * s);
    l.videoBar = {width * 0.2f, height * 0.6f, width * 0.6f, 24 * s};

    // Below the banner: the bottom corner may hold the rectangle banner.
    float noticeWidth = std::min(width - 40 * s, 1000 * s);
    l.notice = {(width - noticeWidth) / 2, l.banner.h + 16 * s, noticeWidth, 84 * s};
    return l;
}
