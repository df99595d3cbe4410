#include "engine/core/Texture2D.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include "engine/services/AssetProblems.h"
#include "engine/services/FileUtils.h"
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

// A whole PNG ends with its IEND chunk; a file cut short does not.
bool pngEndsWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    static const unsigned char end[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
    std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    if (size < 8 + 25 + 12) return false;
    unsigned char tail[12];
    in.seekg(size - 12);
    if (!in.read(reinterpret_cast<char*>(tail), sizeof tail)) return false;
    return std::equal(end, end + 12, tail);
}

SDL_Surface* toRgba(SDL_Surface* surface) {
    if (!surface) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(surface);
    return rgba;
}

}  // namespace

Texture2D* Texture2D::createFromFile(const std::string& fullPath, const std::string& name) {
    int w = 0, h = 0;
    if (readPngSize(fullPath, w, h)) {
        // The size is known from the head, but the picture is lost: a
        // placeholder of that size keeps the screen's layout and hit areas.
        if (!pngEndsWhole(fullPath)) {
            reportAssetProblem(name, "damaged image %s: the file is cut short", name.c_str());
            return createPlaceholder(name, w, h);
        }
    } else {
        SDL_Surface* probe = IMG_Load(fullPath.c_str());
        if (!probe) {
            reportAssetProblem(name, "damaged image %s: %s", name.c_str(), IMG_GetError());
            return createPlaceholder(name);
        }
        w = probe->w;
        h = probe->h;
        SDL_FreeSurface(probe);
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
        SDL_Surface* s = toRgba(IMG_Load(path.c_str()));
        if (!s) reportAssetProblem(name, "cannot decode image %s: %s", path.c_str(), IMG_GetError());
        return s;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!s) return nullptr;
    // Magenta and white squares: impossible to mistake for real art.
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < width; ++x) row[x] = ((x / 8 + y / 8) % 2) ? 0xFFFFFFFFu : 0xFFFF00FFu;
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
    Texture2D* texture = full.empty() ? nullptr : Texture2D::createFromFile(full, name);
    if (!texture) {
        reportAssetProblem(name, "missing image %s", name.c_str());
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
