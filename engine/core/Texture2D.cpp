#include "engine/core/Texture2D.h"

#include <algorithm>
#include <fstream>

#include "engine/core/Image.h"
#include "engine/render/Renderer.h"
#include "engine/services/AssetProblems.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Log.h"

namespace eng {
namespace {

// A PNG file: its signature.
bool looksLikePng(const std::string& path) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    unsigned char head[8];
    std::ifstream in(path, std::ios::binary);
    return in.read(reinterpret_cast<char*>(head), sizeof head) && std::equal(signature, signature + 8, head);
}

// A whole PNG ends with its IEND chunk; a file cut short does not.
bool pngEndsWhole(const std::string& path) {
    static const unsigned char end[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    if (size < 8 + 25 + 12) return false;
    unsigned char tail[12];
    in.seekg(size - 12);
    return in.read(reinterpret_cast<char*>(tail), sizeof tail) && std::equal(end, end + 12, tail);
}

}  // namespace

Texture2D* Texture2D::createFromFile(const std::string& fullPath, const std::string& name) {
    int w = 0, h = 0;
    if (!Image::readSize(fullPath, w, h)) return nullptr;
    // The size is known from the head but the picture is lost: a placeholder
    // of that size keeps the screen's layout and hit areas.
    if (looksLikePng(fullPath) && !pngEndsWhole(fullPath)) {
        reportAssetProblem(name, "damaged image %s: the file is cut short", name.c_str());
        return createPlaceholder(name, w, h);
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

Texture2D* Texture2D::createWithImage(const std::string& name, Image pixels) {
    auto* t = new Texture2D();
    t->autorelease();
    t->name = name;
    t->width = std::max(1, pixels.width);
    t->height = std::max(1, pixels.height);
    t->image = std::make_shared<const Image>(std::move(pixels));
    return t;
}

Texture2D* Texture2D::createWithBackend(int w, int h, std::shared_ptr<BackendTexture> backendTexture) {
    auto* t = new Texture2D();
    t->autorelease();
    t->width = w;
    t->height = h;
    t->backend = std::move(backendTexture);
    return t;
}

Image Texture2D::decode() const {
    if (image) return *image;
    if (!placeholder) {
        if (path.empty()) return {};
        std::string error;
        Image image = Image::load(path, &error);
        if (image.empty()) reportAssetProblem(name, "cannot decode image %s: %s", path.c_str(), error.c_str());
        return image;
    }
    Image image = Image::blank(width, height);
    // Magenta and white squares: impossible to mistake for real art.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.set(x, y, ((x / 8 + y / 8) % 2) ? Color4B{255, 255, 255, 255} : Color4B{255, 0, 255, 255});
    return image;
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
        if (full.empty())
            reportAssetProblem(name, "missing image %s", name.c_str());
        else
            reportAssetProblem(name, "damaged image %s: not a picture the game can read", name.c_str());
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
