#pragma once
// What nodes draw into. Geometry arrives in world units with a texture and a
// blend function; the back end batches consecutive geometry that shares both
// and maps world units to the pixels of the current target.
//
// Back ends live beside this interface: render/sdl/ (SDL's OpenGL ES 2
// renderer, in a window or headless on the offscreen driver) and
// render/null/ (draws nothing; counts and keeps geometry). Render textures
// reach whichever one draws them only through this interface.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Types.h"

namespace eng {

class Renderer;
class Texture2D;

struct Vertex {
    Vec2 position;  // world units
    Color4B color;
    Vec2 texCoord;  // 0..1 across the texture
};

// A back end's own copy of a texture's pixels: an uploaded image, or a
// render target whose pixels live only there.
class BackendTexture {
public:
    virtual ~BackendTexture() = default;
    // The renderer it belongs to; null once that renderer is gone (the
    // device closed), when the pixels have gone with it.
    virtual Renderer* owner() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
};

class Renderer {
public:
    virtual ~Renderer() = default;
    // Corners in the order bottom-left, bottom-right, top-left, top-right. A
    // null texture draws the colour alone.
    virtual void drawQuad(Texture2D* texture, const Vertex (&corners)[4], BlendFunc blend) = 0;
    virtual void drawTriangles(Texture2D* texture, const Vertex* vertices, size_t vertexCount,
                               const uint16_t* indices, size_t indexCount, BlendFunc blend) = 0;

    // Limits drawing to a rectangle in world units until the matching pop;
    // nested rectangles intersect.
    virtual void pushClipRect(const Rect& /*worldRect*/) {}
    virtual void popClipRect() {}

    // --- Drawing into textures ---------------------------------------------
    // A renderer that only records geometry keeps these defaults: it makes
    // no targets and reads nothing back.
    //
    // A transparent width x height picture this renderer can draw into; null
    // (logged) when it cannot make one.
    virtual std::shared_ptr<BackendTexture> createTarget(int /*width*/, int /*height*/) { return nullptr; }
    // Draws into `target` (one pixel per unit, (0, 0) at its bottom-left)
    // until the matching endTarget(); targets nest, each with its own clip
    // rectangles. False (nothing changes) for a target of another renderer.
    virtual bool beginTarget(BackendTexture& /*target*/) { return false; }
    // Makes what was drawn final and goes back to the previous target.
    virtual void endTarget() {}
    // Fills the whole current target, ignoring clip rectangles; channels 0..1.
    virtual void clear(const Color4F& /*color*/) {}
    // Sends what is pending, so the current target's pixels are final.
    virtual void flush() {}
    // The current target's pixels as RGBA, row 0 at the top.
    virtual bool readPixels(std::vector<uint8_t>& /*rgba*/, int& /*width*/, int& /*height*/) { return false; }
    // Decodes and uploads `texture` now, if it is not yet, so that its first
    // draw costs no more than any other.
    virtual void prepare(Texture2D* /*texture*/) {}

    // The renderer that Node::visit() with no arguments draws into (the one
    // a render texture's begin() has set up), if any.
    static Renderer* current() { return currentRenderer; }
    static void setCurrent(Renderer* r) { currentRenderer = r; }

    // The drawing device a host installs: where render textures are made
    // unless a renderer is chosen (RenderDevice::install() for SDL's). The
    // interface knows no back end; without a device no render texture is made.
    struct Device {
        // Its renderer, opened first if it is not yet; null when it cannot open.
        Renderer* (*open)();
        // Its renderer if it is open; it opens nothing.
        Renderer* (*ifOpen)();
    };
    static void installDevice(Device device) { installedDevice = device; }

    // The renderer render textures are made with: the one chosen with
    // useForRenderTextures(), otherwise the installed device's (opened on
    // first use, also headless). Null when the device cannot open (logged).
    static Renderer* forRenderTextures();
    // The renderer render textures are made with if it is open already (a
    // window, or a render texture made before); null otherwise. It opens
    // nothing.
    static Renderer* openForRenderTextures();
    // Whether render textures are made with `r`, so that it can draw them.
    static bool makesRenderTexturesWith(const Renderer& r) { return openForRenderTextures() == &r; }
    // Chooses it (null goes back to the installed device). The caller keeps the
    // renderer alive while render textures draw with it.
    static void useForRenderTextures(Renderer* r) { chosenForTextures = r; }

private:
    static inline Renderer* currentRenderer = nullptr;
    static inline Renderer* chosenForTextures = nullptr;
    static inline Device installedDevice{nullptr, nullptr};
};

}  // namespace eng
