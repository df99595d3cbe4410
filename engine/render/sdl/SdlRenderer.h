#pragma once
// Draws the engine's geometry with SDL's renderer. Consecutive geometry that
// shares a texture and blend function (and clip) goes out as one
// SDL_RenderGeometry call; the vertex and index arrays are reused from frame
// to frame.
//
// World units map to the pixels of the current target: the window (the
// director's pixels per unit, y up from the bottom-left of the frame) or a
// texture target (one pixel per unit, upright, so its image reads like a
// picture drawn in world space). Textures are uploaded on first use;
// geometry without one (colour layers) is drawn untextured.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <SDL2/SDL_render.h>

#include "engine/render/Renderer.h"

namespace eng {

class SdlRenderer;

// An uploaded texture or a render target, as a Texture2D keeps it. It
// belongs to the renderer that made it: once that renderer is gone (the
// device closed), the handle owns nothing and get() gives null, so the
// texture is uploaded again.
class SdlTextureHandle : public BackendTexture {
public:
    SdlTextureHandle(SDL_Texture* made, int width, int height, std::weak_ptr<SdlRenderer> owner)
        : texture(made), pixelsWide(width), pixelsHigh(height), owningRenderer(std::move(owner)) {}
    ~SdlTextureHandle() override;
    SdlTextureHandle(const SdlTextureHandle&) = delete;
    SdlTextureHandle& operator=(const SdlTextureHandle&) = delete;
    SDL_Texture* get() const { return owningRenderer.expired() ? nullptr : texture; }
    Renderer* owner() const override;
    int width() const override { return pixelsWide; }
    int height() const override { return pixelsHigh; }

private:
    SDL_Texture* texture;
    int pixelsWide, pixelsHigh;
    std::weak_ptr<SdlRenderer> owningRenderer;
};

class SdlRenderer : public Renderer, public std::enable_shared_from_this<SdlRenderer> {
public:
    struct Stats {
        uint64_t geometryCalls = 0;  // SDL_RenderGeometry calls
        uint64_t vertices = 0;
        uint64_t indices = 0;
        uint64_t textureUploads = 0;
    };

    explicit SdlRenderer(SDL_Renderer* renderer);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    void drawQuad(Texture2D* texture, const Vertex (&corners)[4], BlendFunc blend) override;
    void drawTriangles(Texture2D* texture, const Vertex* vertices, size_t vertexCount, const uint16_t* indices,
                       size_t indexCount, BlendFunc blend) override;
    void pushClipRect(const Rect& worldRect) override;
    void popClipRect() override;

    std::shared_ptr<BackendTexture> createTarget(int width, int height) override;
    bool beginTarget(BackendTexture& target) override;
    void endTarget() override;

    // --- The window frame -------------------------------------------------
    // Starts a frame on the window target (picking up its current size and
    // the director's pixels per unit) and clears it; resets the stats.
    void beginFrame(const Color4F& clearColor);
    // Sends what is pending and presents the frame.
    void endFrame();
    // The window's drawing buffer when it holds fewer pixels than SDL's
    // output size (a page drawing less while frames run late, scaled up by
    // the browser): from the next beginFrame() on, frames fill it at a
    // matching scale. 0 x 0, or the output size, is all of the output.
    void setWindowBuffer(int width, int height);
    // The current target's pixels as RGBA, row 0 at the top. For the window,
    // call it before endFrame(): presenting leaves the back buffer undefined.
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;
    // Draws the running scene into an offscreen target of the director's
    // frame size and writes it as an opaque PNG (no alpha channel); false,
    // with the reason in `problem` when given, as Image::savePng says.
    bool saveScreenshot(const std::string& pngPath, std::string* problem = nullptr);

    // --- Targets ----------------------------------------------------------
    // Draws into `texture` (w x h pixels) at `pixelsPerUnit` until the
    // matching popTarget(). Each target has its own clip rectangles.
    void pushTarget(SDL_Texture* texture, int width, int height, float pixelsPerUnit);
    void popTarget();
    size_t getTargetDepth() const { return targets.size(); }
    // Fills the whole current target, ignoring clip rectangles.
    void clear(const Color4F& color) override;
    // Sends pending geometry to SDL and has SDL execute it, so the target's
    // pixels are final when this returns.
    void flush() override;
    // A cleared (transparent) texture that can be drawn into.
    std::shared_ptr<SdlTextureHandle> createTargetTexture(int width, int height);
    // The uploaded copy of `texture` (uploading it now if needed); the 1x1
    // white texture for null.
    SDL_Texture* textureFor(Texture2D* texture);
    void prepare(Texture2D* texture) override { textureFor(texture); }

    // Counters since the last beginFrame() or resetStats().
    const Stats& getStats() const { return stats; }
    void resetStats() { stats = Stats{}; }
    SDL_Renderer* getSdlRenderer() const { return renderer; }

private:
    friend class SdlTextureHandle;
    struct Target {
        SDL_Texture* texture;  // null = the window
        int width, height;
        float pixelsPerUnit;
        size_t clipBase;  // this target's clips start here in `clips`
    };
    struct Clip {
        SDL_Rect rect;
        bool empty;
    };

    void refreshWindowTarget();
    void bindTarget(const Target& target);
    void applyClip();
    bool clippedAway() const;
    const Clip* topClip() const;
    void setBatch(SDL_Texture* texture, SDL_BlendMode blend);
    void appendVertex(const Vertex& v);
    void sendBatch();
    SDL_BlendMode blendModeFor(BlendFunc blend);
    SDL_Texture* upload(Texture2D* texture);
    void destroyTexture(SDL_Texture* texture);

    SDL_Renderer* renderer;
    SDL_Texture* whiteTexture = nullptr;
    SDL_Texture* screenshotTarget = nullptr;
    int screenshotWidth = 0, screenshotHeight = 0;
    int windowBufferWidth = 0, windowBufferHeight = 0;
    bool windowViewportNarrowed = false;

    std::vector<Target> targets;
    std::vector<Clip> clips;

    SDL_Texture* batchTexture = nullptr;
    SDL_BlendMode batchBlend = SDL_BLENDMODE_BLEND;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;

    // Composed blend modes by (source factor, destination factor).
    static constexpr int kFactorCount = 10;
    SDL_BlendMode blendModes[kFactorCount * kFactorCount] = {};
    bool blendModeKnown[kFactorCount * kFactorCount] = {};

    Stats stats;
};

}  // namespace eng
