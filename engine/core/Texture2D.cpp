/*
 * Makes reference-counted textures from PNG files, decoded pixels, back-end targets or
 * placeholders, and shares those asked for by name through a cache. Making one from a file reads
 * its size and checks its end; decode() does the costly work later, so a bad file can show up at
 * either time. The cache owns one reference per entry and a sprite frame owns one on its texture,
 * and that count decides which entries may be dropped.
 */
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
// A placeholder's checker needs no more pixels than this a side; it is
// stretched over a larger picture's size.
constexpr int kLargestPlaceholderSide = 1024;

// A whole PNG ends with its empty IEND chunk (length, type, then a check
// sum the decoder weighs); a file cut short does not. Headless runs never
// decode, so without this a picture cut short would pass unsaid.
bool pngEndsWhole(const std::string& path) {
    static const unsigned char end[8] = {0, 0, 0, 0, 'I', 'E', 'N', 'D'};
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // The stream opens at its end, so its position is the file's size; a file that does not open
    // counts as 0.
    std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    // The least a PNG holds is its 8-byte signature, a 25-byte IHDR chunk and the 12-byte IEND
    // chunk, 45 bytes. The test also keeps the seek below from going negative.
    if (size < 8 + 25 + 12) return false;
    unsigned char tail[8];
    in.seekg(size - 12);
    return in.read(reinterpret_cast<char*>(tail), sizeof tail) && std::equal(end, end + 8, tail);
}
}  // namespace

Texture2D* Texture2D::createFromFile(const std::string& fullPath, const std::string& name, std::string* problem) {
    int w = 0, h = 0;
    // Null here leaves the logging and the placeholder to the caller. The two checks below log for
    // themselves and return a texture, so addImage does not report the same file twice.
    if (!Image::readSize(fullPath, w, h, problem)) return nullptr;
    // The size is known from the head but the picture is lost: a placeholder
    // of that size keeps the screen's layout and hit areas.
    if (std::string tooLarge = FileUtils::instance().sizeProblem(fullPath); !tooLarge.empty()) {
        reportAssetProblem(name, "image %s cannot be shown (%s); showing a placeholder", fullPath.c_str(),
                           tooLarge.c_str());
        return createPlaceholder(name, w, h);
    }
    if (!pngEndsWhole(fullPath)) {
        reportAssetProblem(name, "image %s cannot be shown (it ends inside a chunk: cut short); showing a placeholder",
                           fullPath.c_str());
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

// With neither path nor image set, decode() gives an empty image until setKeptPixels supplies one.
Texture2D* Texture2D::createWithBackend(int w, int h, std::shared_ptr<BackendTexture> backendTexture) {
    auto* t = new Texture2D();
    t->autorelease();
    t->width = w;
    t->height = h;
    t->backend = std::move(backendTexture);
    return t;
}

// Pixels in memory win over the file, and the file over the checker. The result is not stored, so
// each call on a file texture decodes it again.
Image Texture2D::decode() const {
    if (image) return *image;
    if (!placeholder) {
        if (path.empty()) return {};
        std::string error;
        Image decoded = Image::load(path, &error);
        if (decoded.empty()) {
            reportAssetProblem(name, "cannot decode image %s: %s", path.c_str(), error.c_str());
        } else if (decoded.width != width || decoded.height != height) {
            // The file changed since its size was read.
            reportAssetProblem(name, "cannot decode image %s: it is now %dx%d, not %dx%d", path.c_str(), decoded.width,
                               decoded.height, width, height);
            // Sprite frames may have taken their rectangles from the old size, so pixels of
            // another size are refused.
            return {};
        }
        return decoded;
    }
    // Each side is capped on its own: a 3000x500 placeholder yields 1024x500 pixels, while the
    // texture still reports 3000x500.
    Image squares = Image::blank(std::min(width, kLargestPlaceholderSide), std::min(height, kLargestPlaceholderSide));
    // Magenta and white squares: impossible to mistake for real art.
    for (int y = 0; y < squares.height; ++y)
        for (int x = 0; x < squares.width; ++x)
            squares.set(x, y, ((x / 8 + y / 8) % 2) ? Color4B{255, 255, 255, 255} : Color4B{255, 0, 255, 255});
    return squares;
}

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

// Failures are cached like successes: the placeholder is stored under the name, so a missing image
// is looked up and logged once until its entry is dropped.
Texture2D* TextureCache::addImage(const std::string& name) {
    if (auto it = textures.find(name); it != textures.end()) return it->second;
    std::string full = FileUtils::instance().fullPathForFilename(name);
    std::string problem;
    Texture2D* texture = full.empty() ? nullptr : Texture2D::createFromFile(full, name, &problem);
    if (!texture) {
        if (full.empty())
            reportAssetProblem(name, "missing image %s", name.c_str());
        else
            reportAssetProblem(name, "image %s cannot be shown (%s); showing a placeholder", full.c_str(),
                               problem.c_str());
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
        // A count of 1 means only the cache's reference is left. The erase returns the next entry,
        // so the loop steps forward itself only when it keeps one.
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

// The reference taken here keeps the texture's count above 1, which stops removeUnusedTextures
// from dropping it. A null texture is accepted and makes a frame without one.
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
