#include "engine/core/Image.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "engine/services/Log.h"

namespace eng {
namespace {

// A PNG's size sits in its IHDR chunk, right after the signature.
bool readPngSize(const std::string& path, int& w, int& h) {
    std::ifstream in(path, std::ios::binary);
    unsigned char head[24];
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(signature, signature + 8, head) || std::string(head + 12, head + 16) != "IHDR") return false;
    auto be32 = [&](int at) {
        return static_cast<int>((uint32_t(head[at]) << 24) | (uint32_t(head[at + 1]) << 16) |
                                (uint32_t(head[at + 2]) << 8) | uint32_t(head[at + 3]));
    };
    w = be32(16);
    h = be32(20);
    return w > 0 && h > 0;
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
    SDL_Surface* loaded = IMG_Load(path.c_str());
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

bool Image::readSize(const std::string& path, int& w, int& h) {
    if (readPngSize(path, w, h)) return true;
    SDL_Surface* probe = IMG_Load(path.c_str());
    if (!probe) return false;
    w = probe->w;
    h = probe->h;
    SDL_FreeSurface(probe);
    return w > 0 && h > 0;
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
