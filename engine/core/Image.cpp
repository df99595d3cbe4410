#include "engine/core/Image.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/services/FileUtils.h"
#include "engine/services/Log.h"

namespace eng {
namespace {

constexpr uint32_t kLargestSide = Image::kLargestSide;

uint32_t bigEndian32(const unsigned char* bytes) {
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

bool sideFits(uint32_t side) { return side >= 1 && side <= kLargestSide; }

const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// A PNG's size sits in its IHDR chunk, right after the signature. The
// game's pictures are PNG files: anything else is refused, and `problem`
// says why.
bool readPngSize(const std::string& path, int& w, int& h, std::string& problem) {
    std::ifstream in(path, std::ios::binary);
    unsigned char head[24];
    if (!in.read(reinterpret_cast<char*>(head), sizeof head) || !std::equal(kPngSignature, kPngSignature + 8, head) ||
        std::string(head + 12, head + 16) != "IHDR") {
        problem = "not a PNG picture";
        return false;
    }
    uint32_t width = bigEndian32(head + 16), height = bigEndian32(head + 20);
    if (!sideFits(width) || !sideFits(height)) {
        problem = "its header gives a size of " + std::to_string(width) + "x" + std::to_string(height) +
                  ", beyond 1 to " + std::to_string(kLargestSide) + " pixels a side";
        return false;
    }
    w = static_cast<int>(width);
    h = static_cast<int>(height);
    return true;
}

// The decoder reads on past the end of a truncated file (a short read is not
// an error to it) and can then loop on stale bytes for ever, so every chunk
// must lie wholly inside the file, from the header to the end mark, before
// the decoder sees it. Returns what is wrong, empty for a sound file.
std::string pngLayoutProblem(const std::string& bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < 8 || !std::equal(kPngSignature, kPngSignature + 8, data)) return "not a PNG picture";
    bool sawData = false;
    for (size_t at = 8;;) {
        if (bytes.size() - at < 12) return "it ends inside a chunk";
        uint32_t length = bigEndian32(data + at);
        if (length > bytes.size() - at - 12) return "it ends inside a chunk";
        std::string type = bytes.substr(at + 4, 4);
        if (at == 8 && type != "IHDR") return "it does not start with its header";
        // Also here for readers that decode without asking the size first (the window's icon).
        if (at == 8 && (length < 8 || !sideFits(bigEndian32(data + 16)) || !sideFits(bigEndian32(data + 20))))
            return "its header gives a size beyond 1 to " + std::to_string(kLargestSide) + " pixels a side";
        sawData = sawData || type == "IDAT";
        at += 12 + size_t(length);
        if (type == "IEND") return sawData ? std::string() : "it holds no pixels";
    }
}

bool savePngAs(const Image& image, const std::string& path, Uint32 fileFormat) {
    if (image.empty()) return false;
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width,
                                                             image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* converted = source ? SDL_ConvertSurfaceFormat(source, fileFormat, 0) : nullptr;
    SDL_FreeSurface(source);
    if (!converted) {
        log("cannot convert pixels for %s: %s", path.c_str(), SDL_GetError());
        return false;
    }
    std::string temporary = path + ".tmp";
    bool ok = IMG_SavePNG(converted, temporary.c_str()) == 0;
    SDL_FreeSurface(converted);
    if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        log("cannot write %s: %s", path.c_str(), IMG_GetError());
        std::remove(temporary.c_str());
    }
    return ok;
}

}  // namespace

Image Image::blank(int w, int h) {
    Image image;
    image.width = std::max(0, w);
    image.height = std::max(0, h);
    image.rgba.assign(image.byteCount(), 0);
    return image;
}

Image Image::load(const std::string& path, std::string* error) {
    Image image;
    std::string problem = FileUtils::instance().sizeProblem(path);
    std::string bytes;
    if (problem.empty()) {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        problem = !in.is_open() || in.bad() ? "it cannot be read" : pngLayoutProblem(bytes);
    }
    if (!problem.empty()) {
        if (error) *error = problem;
        return image;
    }
    // Only the PNG decoder reads our pictures, whatever their bytes look like.
    SDL_RWops* memory = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* loaded = memory ? IMG_LoadPNG_RW(memory) : nullptr;
    if (memory) SDL_RWclose(memory);
    SDL_Surface* rgba = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    SDL_FreeSurface(loaded);
    if (!rgba) {
        if (error) *error = IMG_GetError();
        return image;
    }
    image.width = rgba->w;
    image.height = rgba->h;
    image.rgba.resize(image.byteCount());
    const size_t row = static_cast<size_t>(rgba->w) * 4;
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(&image.rgba[y * row], static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch, row);
    SDL_FreeSurface(rgba);
    return image;
}

bool Image::readSize(const std::string& path, int& w, int& h, std::string* problem) {
    std::string why;
    if (readPngSize(path, w, h, why)) return true;
    if (problem) *problem = why;
    return false;
}

Color4B Image::at(int x, int y) const {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Image::set(int x, int y, Color4B c) {
    uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
}

void Image::fill(Color4B c) {
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        rgba[i] = c.r, rgba[i + 1] = c.g, rgba[i + 2] = c.b, rgba[i + 3] = c.a;
    }
}

void Image::premultiplyAlpha() {
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        unsigned a = rgba[i + 3];
        for (size_t k = 0; k < 3; ++k) rgba[i + k] = static_cast<uint8_t>((rgba[i + k] * a + 127) / 255);
    }
}

bool Image::savePngWithoutAlpha(const std::string& path) const { return savePngAs(*this, path, SDL_PIXELFORMAT_RGB24); }

bool Image::savePng(const std::string& path) const { return savePngAs(*this, path, SDL_PIXELFORMAT_RGBA32); }

}  // namespace eng
