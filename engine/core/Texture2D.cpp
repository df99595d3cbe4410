#include "engine/core/Texture2D.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdio>
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/services/FileUtils.h"
#include "engine/services/Log.h"

namespace eng {
namespace {

// Pictures larger than this a side are refused before anything is decoded:
// a damaged header could otherwise ask for gigabytes. The game's largest
// backgrounds are under 2500 pixels wide.
constexpr uint32_t kLargestSide = 8192;
// A placeholder's checker needs no more pixels than this a side; it is
// stretched over a larger picture's size.
constexpr int kLargestPlaceholderSide = 1024;

// A PNG's size sits in its IHDR chunk, right after the signature. The
// game's pictures are PNG files: anything else is refused, and `problem`
// says why.
bool readPngSize(const std::string& path, int& w, int& h, std::string& problem) {
    std::ifstream in(path, std::ios::binary);
    unsigned char head[24];
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head) || !std::equal(signature, signature + 8, head) ||
        std::string(head + 12, head + 16) != "IHDR") {
        problem = "not a PNG picture";
        return false;
    }
    auto be32 = [&](int at) {
        return (uint32_t(head[at]) << 24) | (uint32_t(head[at + 1]) << 16) | (uint32_t(head[at + 2]) << 8) |
               uint32_t(head[at + 3]);
    };
    uint32_t width = be32(16), height = be32(20);
    if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide) {
        problem = "its header gives a size of " + std::to_string(width) + "x" + std::to_string(height) +
                  ", beyond 1 to " + std::to_string(kLargestSide) + " pixels a side";
        return false;
    }
    w = static_cast<int>(width);
    h = static_cast<int>(height);
    return true;
}

uint32_t bigEndian32(const std::string& bytes, size_t at) {
    auto byte = [&](size_t i) { return uint32_t(static_cast<unsigned char>(bytes[at + i])); };
    return (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
}

// The decoder reads on past the end of a truncated file (a short read is not
// an error to it) and can then loop on stale bytes for ever, so every chunk
// must lie wholly inside the file, from the header to the end mark, before
// the decoder sees it. Returns what is wrong, empty for a sound file.
std::string pngLayoutProblem(const std::string& bytes) {
    static const char signature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    if (bytes.size() < 8 || bytes.compare(0, 8, signature, 8) != 0) return "not a PNG picture";
    bool sawData = false;
    for (size_t at = 8;;) {
        if (bytes.size() - at < 12) return "it ends inside a chunk";
        uint32_t length = bigEndian32(bytes, at);
        if (length > bytes.size() - at - 12) return "it ends inside a chunk";
        std::string type = bytes.substr(at + 4, 4);
        if (at == 8 && type != "IHDR") return "it does not start with its header";
        sawData = sawData || type == "IDAT";
        at += 12 + size_t(length);
        if (type == "IEND") return sawData ? std::string() : "it holds no pixels";
    }
}

SDL_Surface* toRgba(SDL_Surface* surface) {
    if (!surface) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(surface);
    return rgba;
}

}  // namespace

Texture2D* Texture2D::createFromFile(const std::string& fullPath, const std::string& name, std::string* problem) {
    int w = 0, h = 0;
    std::string why;
    if (!readPngSize(fullPath, w, h, why)) {
        if (problem) *problem = why;
        return nullptr;
    }
    auto* t = new Texture2D();
    t->autorelease();
    t->name = name;
    t->path = fullPath;
    t->width = w;
    t->height = h;
    return t;
}

Texture2D* Texture2D::createPlaceholder(const std::string& name, int w, int h) {
    auto* t = new Texture2D();
    t->autorelease();
    t->name = name;
    t->width = std::max(1, w);
    t->height = std::max(1, h);
    t->placeholder = true;
    return t;
}

Texture2D* Texture2D::createWithBackend(int w, int h, std::shared_ptr<void> backendTexture) {
    auto* t = new Texture2D();
    t->autorelease();
    t->width = w;
    t->height = h;
    t->backend = std::move(backendTexture);
    return t;
}

SDL_Surface* Texture2D::decode() const {
    if (!placeholder) {
        if (path.empty()) return nullptr;
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string problem = in.bad() ? "it cannot be read" : pngLayoutProblem(bytes);
        if (!problem.empty()) {
            log("cannot decode image %s: %s", path.c_str(), problem.c_str());
            return nullptr;
        }
        // Only the PNG decoder reads our pictures, whatever their bytes look like.
        SDL_RWops* memory = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        SDL_Surface* s = nullptr;
        if (memory) {
            s = toRgba(IMG_LoadPNG_RW(memory));
            SDL_RWclose(memory);
        }
        if (!s) {
            log("cannot decode image %s: %s", path.c_str(), IMG_GetError());
        } else if (s->w != width || s->h != height) {
            // The file changed since its size was read.
            log("cannot decode image %s: it is now %dx%d, not %dx%d", path.c_str(), s->w, s->h, width, height);
            SDL_FreeSurface(s);
            s = nullptr;
        }
        return s;
    }
    const int w = std::min(width, kLargestPlaceholderSide), h = std::min(height, kLargestPlaceholderSide);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!s) return nullptr;
    // Magenta and white squares: impossible to mistake for real art.
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) row[x] = ((x / 8 + y / 8) % 2) ? 0xFFFFFFFFu : 0xFFFF00FFu;
    }
    return s;
}

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

Texture2D* TextureCache::addImage(const std::string& name) {
    if (auto it = textures.find(name); it != textures.end()) return it->second;
    std::string full = FileUtils::instance().fullPathForFilename(name);
    std::string problem;
    Texture2D* texture = full.empty() ? nullptr : Texture2D::createFromFile(full, name, &problem);
    if (!texture) {
        if (full.empty()) log("missing image %s", name.c_str());
        else log("image %s cannot be shown (%s); showing a placeholder", full.c_str(), problem.c_str());
        texture = Texture2D::createPlaceholder(name);
    }
    texture->retain();
    textures[name] = texture;
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& name) const {
    auto it = textures.find(name);
    return it == textures.end() ? nullptr : it->second;
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures.begin(); it != textures.end();) {
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    for (auto& [key, texture] : textures) texture->release();
    textures.clear();
}

void TextureCache::releaseBackendTextures() {
    for (auto& [key, texture] : textures) texture->setBackendTexture(nullptr);
}

SpriteFrame* SpriteFrame::create(const std::string& imageName) {
    Texture2D* texture = TextureCache::instance().addImage(imageName);
    return createWithTexture(texture, {0, 0, texture->getContentSize().width, texture->getContentSize().height});
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    auto* frame = new SpriteFrame();
    frame->autorelease();
    frame->texture = texture;
    if (texture) texture->retain();
    frame->rect = rect;
    return frame;
}

SpriteFrame::~SpriteFrame() {
    if (texture) texture->release();
}

}  // namespace eng
