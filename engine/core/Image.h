#pragma once
// A decoded picture as plain RGBA bytes, row 0 at the top: what image files
// decode to, what render back ends upload, and what they read back. No
// back end's types show here.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace eng {

struct Image {
    // Pictures larger than this a side are refused before anything is
    // decoded: a damaged header could otherwise ask for gigabytes. The
    // game's largest backgrounds are under 2500 pixels wide.
    static constexpr uint32_t kLargestSide = 8192;
    // Nor more pixels than this in all (64 MB decoded), eight times the
    // largest background: a small file can ask for 8192 x 8192.
    static constexpr uint64_t kLargestPixels = 4096 * 4096;

    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes

    // A transparent picture of the given size.
    static Image blank(int width, int height);
    // Decodes a PNG file whose chunks all lie inside it; an empty Image on
    // failure, with the reason in `error` when given.
    static Image load(const std::string& path, std::string* error = nullptr);
    // The size of a PNG file from its header, without decoding its pixels;
    // false, with the reason in `problem`, for anything else and for sizes
    // beyond 8192 pixels a side or kLargestPixels in all.
    static bool readSize(const std::string& path, int& width, int& height, std::string* problem = nullptr);

    bool empty() const { return width <= 0 || height <= 0 || rgba.size() < byteCount(); }
    size_t byteCount() const { return static_cast<size_t>(width) * static_cast<size_t>(height) * 4; }
    Color4B at(int x, int y) const;
    void set(int x, int y, Color4B c);
    void fill(Color4B c);
    // Weights each pixel's colour by its coverage (alpha), so fully
    // see-through pixels are black whatever colour they were stored with:
    // what a blend that reads the source colour (an erasing stamp) needs.
    void premultiplyAlpha();
    // The see-through middle of a frame-like picture, in pixels from its
    // top-left: the rectangle of fully transparent pixels grown from the
    // centre, less a pixel on each side so that smooth sampling at its edge
    // reads see-through pixels only. Empty unless it is an eighth of the
    // picture or more.
    Rect clearMiddle() const;

    // Writes an opaque PNG (the alpha channel dropped) through a file of its
    // own renamed over `path`, so a crash never leaves half a picture. A
    // failed write (a full disk) is false, as is anything but a regular file
    // at `path` (a folder, a pipe, a device, a link), which stays; the reason
    // goes to `problem` when given, and to the log.
    bool savePngWithoutAlpha(const std::string& path, std::string* problem = nullptr) const;
    // Writes a PNG with its alpha channel, the same way.
    bool savePng(const std::string& path, std::string* problem = nullptr) const;
};

}  // namespace eng
