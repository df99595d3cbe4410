#pragma once
// An image known by its size; its pixels are decoded and uploaded only when
// something draws it, so headless runs that never draw stay fast. Pictures
// are PNG files of at most 8192 pixels a side; a missing, unreadable or
// refused image becomes a visible placeholder.
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace eng {

class BackendTexture;
struct Image;

class Texture2D : public Ref {
public:
    static constexpr int kPlaceholderSize = 64;

    // Reads the image's size (the pixels wait until they are needed). Null,
    // with the reason in *problem, for a file that is not a usable PNG; a
    // PNG cut short gives a placeholder of its size and one log line.
    static Texture2D* createFromFile(const std::string& fullPath, const std::string& name,
                                     std::string* problem = nullptr);
    // A texture that draws as a checkered placeholder of the given size.
    static Texture2D* createPlaceholder(const std::string& name, int width = kPlaceholderSize,
                                        int height = kPlaceholderSize);
    // A texture of pixels already decoded (a picture made in memory).
    static Texture2D* createWithImage(const std::string& name, Image image);
    // A texture whose pixels the render back end owns (a render target).
    static Texture2D* createWithBackend(int width, int height, std::shared_ptr<BackendTexture> backendTexture);

    int getPixelsWide() const { return width; }
    int getPixelsHigh() const { return height; }
    Size getContentSize() const { return {static_cast<float>(width), static_cast<float>(height)}; }
    // The name the game asked for, and where it was found.
    const std::string& getName() const { return name; }
    const std::string& getPath() const { return path; }
    bool isPlaceholder() const { return placeholder; }
    // Whether decode() has pixels to give (not so for a render target,
    // unless its pixels were kept).
    bool canDecode() const { return !path.empty() || placeholder || image; }
    // A render target's pixels kept in memory (RenderTexture::keepAllPixels),
    // uploaded as a picture when the target went with the device; null to
    // forget them.
    void setKeptPixels(std::shared_ptr<const Image> pixels) { image = std::move(pixels); }
    const std::shared_ptr<const Image>& getKeptPixels() const { return image; }

    // Decodes the pixels; an empty image on failure (logged). Placeholders
    // produce their checker pattern.
    Image decode() const;

    // The back end's copy (uploaded on first use, or the render target whose
    // pixels live only there).
    BackendTexture* getBackendTexture() const { return backend.get(); }
    void setBackendTexture(std::shared_ptr<BackendTexture> t) { backend = std::move(t); }
    // Its pixels' see-through middle (Image::clearMiddle), once a back end
    // has decoded them; empty before, and for pictures without one.
    const Rect& getClearMiddle() const { return clearMiddle; }
    void setClearMiddle(const Rect& r) { clearMiddle = r; }

private:
    Texture2D() = default;
    std::string name, path;
    int width = 0, height = 0;
    bool placeholder = false;
    std::shared_ptr<const Image> image;
    std::shared_ptr<BackendTexture> backend;
    Rect clearMiddle;
};

// One texture per image name, shared by every sprite that shows it.
class TextureCache {
public:
    static TextureCache& instance();
    ~TextureCache() { removeAllTextures(); }
    // The texture for an asset name (looked up along the search path). A
    // missing file logs one line and gives a placeholder.
    Texture2D* addImage(const std::string& name);
    Texture2D* getTextureForKey(const std::string& name) const;
    // Drops textures no sprite uses any more.
    void removeUnusedTextures();
    void removeAllTextures();
    size_t size() const { return textures.size(); }
    // Forgets every uploaded copy (the render device went away).
    void releaseBackendTextures();

private:
    std::unordered_map<std::string, Texture2D*> textures;
};

// A rectangle of a texture, in pixels with a top-left origin.
class SpriteFrame : public Ref {
public:
    static SpriteFrame* create(const std::string& imageName);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    ~SpriteFrame() override;
    Texture2D* getTexture() const { return texture; }
    const Rect& getRect() const { return rect; }

private:
    SpriteFrame() = default;
    Texture2D* texture = nullptr;
    Rect rect;
};

}  // namespace eng
