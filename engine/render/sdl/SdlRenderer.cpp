/*
 * Draws world-unit geometry through an SDL_Renderer. Vertices are converted to the current
 * target's pixels and gathered in one pending batch, which goes out as a single SDL call when the
 * texture, blend mode, clip or target changes, or when pixels are needed. Targets form a stack
 * with the window at the bottom, and share one clip stack in which a target sees just the clips
 * above its own base. SDL draws with the state set at the time of sending, so code that changes
 * that state sends the batch first. Textures are uploaded the first time they are drawn.
 */
#include "engine/render/sdl/SdlRenderer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/Image.h"
#include "engine/core/Texture2D.h"
#include "engine/services/Log.h"

namespace eng {
namespace {

SDL_BlendFactor toSdl(BlendFactor f) {
    switch (f) {
        case BlendFactor::Zero: return SDL_BLENDFACTOR_ZERO;
        case BlendFactor::One: return SDL_BLENDFACTOR_ONE;
        case BlendFactor::SrcColor: return SDL_BLENDFACTOR_SRC_COLOR;
        case BlendFactor::OneMinusSrcColor: return SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR;
        case BlendFactor::SrcAlpha: return SDL_BLENDFACTOR_SRC_ALPHA;
        case BlendFactor::OneMinusSrcAlpha: return SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
        case BlendFactor::DstColor: return SDL_BLENDFACTOR_DST_COLOR;
        case BlendFactor::OneMinusDstColor: return SDL_BLENDFACTOR_ONE_MINUS_DST_COLOR;
        case BlendFactor::DstAlpha: return SDL_BLENDFACTOR_DST_ALPHA;
        case BlendFactor::OneMinusDstAlpha: return SDL_BLENDFACTOR_ONE_MINUS_DST_ALPHA;
    }
    // Reached only by a value outside the cases above.
    return SDL_BLENDFACTOR_ONE;
}

// Clamps before scaling, so 1.2 gives 255 and not a wrapped value; 0.5 rounds to 128.
Uint8 toByte(float channel) { return static_cast<Uint8>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

// Once the renderer has gone the lock fails and nothing is done, because SDL frees a renderer's
// textures along with it.
SdlTextureHandle::~SdlTextureHandle() {
    if (auto r = owningRenderer.lock()) r->destroyTexture(texture);
}

// The lock ends on return, so the plain pointer is good only while something else keeps the
// renderer alive.
Renderer* SdlTextureHandle::owner() const { return owningRenderer.lock().get(); }

SdlRenderer::SdlRenderer(SDL_Renderer* r) : renderer(r) {
    // Room for 1024 quads, at 4 vertices and 6 indices each, before the arrays have to grow.
    vertices.reserve(4096);
    indices.reserve(6144);
    // The window's entry, with a null texture as SDL expects, is never popped, so targets.back()
    // is valid everywhere. Its size and scale are placeholders until the next call reads the real
    // ones.
    targets.push_back({nullptr, 1, 1, 1, 0});
    refreshWindowTarget();
    whiteTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1);
    // All four bytes are alike, so the machine's byte order does not matter.
    const uint32_t white = 0xFFFFFFFFu;
    if (whiteTexture) SDL_UpdateTexture(whiteTexture, nullptr, &white, 4);
}

SdlRenderer::~SdlRenderer() {
    // Unbind any texture target first: SDL leaks a target's framebuffer
    // when the renderer goes while it is bound.
    SDL_SetRenderTarget(renderer, nullptr);
    // The SDL_Renderer itself is left to whoever passed it in; it must still exist here.
    if (whiteTexture) SDL_DestroyTexture(whiteTexture);
    if (screenshotTarget) SDL_DestroyTexture(screenshotTarget);
}

// --- Geometry -----------------------------------------------------------

void SdlRenderer::drawQuad(Texture2D* texture, const Vertex (&corners)[4], BlendFunc blend) {
    // Tested before textureFor(), so that a hidden quad does not cause a decode and upload.
    if (clippedAway()) return;
    SDL_Texture* t = texture ? textureFor(texture) : nullptr;
    // Without its texture the quad is skipped; going on with null would draw it as plain colour.
    if (texture && !t) return;
    // Comes before the base is read, since it may send the batch and empty the vertex array.
    setBatch(t, blendModeFor(blend));
    int base = static_cast<int>(vertices.size());
    for (const Vertex& v : corners) appendVertex(v);
    // Corners come bottom-left, bottom-right, top-left, top-right.
    const int quad[6] = {0, 1, 2, 2, 1, 3};
    // With 8 vertices already pending, the quad adds 8, 9, 10 and 10, 9, 11.
    for (int i : quad) indices.push_back(base + i);
}

void SdlRenderer::drawTriangles(Texture2D* texture, const Vertex* verts, size_t vertexCount,
                                const uint16_t* idx, size_t indexCount, BlendFunc blend) {
    if (vertexCount == 0 || clippedAway()) return;
    bool indexed = idx && indexCount > 0;
    // A bad index would shift every later triangle: drop the whole mesh.
    if (indexed && std::any_of(idx, idx + indexCount, [&](uint16_t i) { return i >= vertexCount; })) return;
    SDL_Texture* t = texture ? textureFor(texture) : nullptr;
    if (texture && !t) return;
    // As in drawQuad(), this may empty the arrays, so the base is taken afterwards.
    setBatch(t, blendModeFor(blend));
    int base = static_cast<int>(vertices.size());
    for (size_t i = 0; i < vertexCount; ++i) appendVertex(verts[i]);
    if (indexed) {
        // Leftover indices that make no full triangle are dropped: 8 indices draw two triangles
        // from the first 6.
        for (size_t i = 0; i < indexCount - indexCount % 3; ++i) indices.push_back(base + idx[i]);
    } else {
        // No indices: every three vertices are a triangle.
        for (size_t i = 0; i < vertexCount - vertexCount % 3; ++i) indices.push_back(base + static_cast<int>(i));
    }
}

// Converts with the target on top of the stack, so a vertex must be added while its own target is
// current. On a target 600 pixels high at 2 pixels per unit, world y 100 becomes 600 - 200 = 400.
void SdlRenderer::appendVertex(const Vertex& v) {
    const Target& t = targets.back();
    // SDL counts pixels from the top of the target; world y grows upwards.
    vertices.push_back({{v.position.x * t.pixelsPerUnit, static_cast<float>(t.height) - v.position.y * t.pixelsPerUnit},
                        {v.color.r, v.color.g, v.color.b, v.color.a},
                        {v.texCoord.x, v.texCoord.y}});
}

void SdlRenderer::setBatch(SDL_Texture* texture, SDL_BlendMode blend) {
    // What is pending was gathered for the old texture and blend, so it goes out before they are
    // replaced.
    if (!indices.empty() && (texture != batchTexture || blend != batchBlend)) sendBatch();
    batchTexture = texture;
    batchBlend = blend;
}

void SdlRenderer::sendBatch() {
    if (!indices.empty()) {
        // Geometry without a texture (colour layers) goes out untextured:
        // the same colours, and far cheaper to fill than sampling a white
        // texture for every pixel.
        if (batchTexture) {
            // SDL takes the blend mode from the texture when there is one, and from the renderer's
            // draw state otherwise.
            SDL_SetTextureBlendMode(batchTexture, batchBlend);
        } else {
            SDL_SetRenderDrawBlendMode(renderer, batchBlend);
        }
        SDL_RenderGeometry(renderer, batchTexture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                           static_cast<int>(indices.size()));
        ++stats.geometryCalls;
        stats.vertices += vertices.size();
        stats.indices += indices.size();
    }
    // Cleared even when nothing was sent: a mesh of one or two vertices without indices leaves
    // vertices that no triangle uses.
    vertices.clear();
    indices.clear();
}

void SdlRenderer::flush() {
    // Two queues are emptied in order: our batch goes into SDL's command queue, then SDL's queue
    // goes to the driver.
    sendBatch();
    SDL_RenderFlush(renderer);
}

// --- Blending -----------------------------------------------------------

SDL_BlendMode SdlRenderer::blendModeFor(BlendFunc blend) {
    // SDL's own mode gives the default the same colours and keeps a
    // half-transparent sprite's coverage in a render texture's alpha.
    if (blend == BlendFunc::ALPHA_NON_PREMULTIPLIED) return SDL_BLENDMODE_BLEND;
    // The same pixels as one and zero, without blending's read of the target.
    if (blend == BlendFunc::DISABLE) return SDL_BLENDMODE_NONE;
    // Gives each pair of factors its own slot, as a row per source factor; were the count 10,
    // source 2 and destination 3 would use slot 23. The composed mode is kept there, so SDL is
    // asked once per pair.
    int key = static_cast<int>(blend.src) * kFactorCount + static_cast<int>(blend.dst);
    if (!blendModeKnown[key]) {
        // The same factors for alpha as for colour: an erasing stamp must
        // lower the destination's alpha too, or it cannot cut a hole.
        SDL_BlendFactor s = toSdl(blend.src), d = toSdl(blend.dst);
        blendModes[key] = SDL_ComposeCustomBlendMode(s, d, SDL_BLENDOPERATION_ADD, s, d, SDL_BLENDOPERATION_ADD);
        blendModeKnown[key] = true;
    }
    return blendModes[key];
}

// --- Textures -----------------------------------------------------------

SDL_Texture* SdlRenderer::textureFor(Texture2D* texture) {
    if (!texture) return whiteTexture;
    // The owner test also guards the cast. A copy that belongs to another renderer, or to one that
    // has gone, is passed over and the texture is uploaded again.
    if (BackendTexture* copy = texture->getBackendTexture(); copy && copy->owner() == this) {
        if (SDL_Texture* t = static_cast<SdlTextureHandle*>(copy)->get()) return t;
    }
    return upload(texture);
}

// Stores the new handle on the texture, where textureFor() finds it at the next draw. On failure
// it returns null and stores nothing, so the caller skips the geometry and a later draw tries
// again.
SDL_Texture* SdlRenderer::upload(Texture2D* texture) {
    // A render target's pixels live only on the device; after the device
    // closed there is nothing to upload until its owner makes a new one.
    if (!texture->canDecode()) return nullptr;
    Image image = texture->decode();
    if (image.empty()) {
        // An image that cannot be decoded still shows, as its placeholder,
        // and is not decoded again every frame.
        image = Texture2D::createPlaceholder(texture->getName(), texture->getPixelsWide(), texture->getPixelsHigh())
                    ->decode();
        if (image.empty()) return nullptr;
    }
    SDL_Texture* t =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (t && SDL_UpdateTexture(t, nullptr, image.rgba.data(), image.width * 4) != 0) {
        SDL_DestroyTexture(t);
        t = nullptr;
    }
    if (!t) {
        log("cannot upload texture %s: %s", texture->getName().c_str(), SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    // Taken now, while the decoded pixels are at hand; they are released when this method returns.
    texture->setClearMiddle(image.clearMiddle());
    // The handle takes over the SDL texture but holds the renderer weakly, so a cached texture
    // cannot keep a closed renderer alive.
    texture->setBackendTexture(std::make_shared<SdlTextureHandle>(t, image.width, image.height, weak_from_this()));
    ++stats.textureUploads;
    return t;
}

std::shared_ptr<SdlTextureHandle> SdlRenderer::createTargetTexture(int width, int height) {
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!t) {
        log("cannot create a %dx%d render target: %s", width, height, SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    auto handle = std::make_shared<SdlTextureHandle>(t, width, height, weak_from_this());
    // A new target's pixels are undefined until cleared. Pushing it first sends the pending batch
    // to the target it was meant for, and popping binds that target and its clip again.
    pushTarget(t, width, height, 1);
    clear({0, 0, 0, 0});
    popTarget();
    return handle;
}

std::shared_ptr<BackendTexture> SdlRenderer::createTarget(int width, int height) {
    return createTargetTexture(width, height);
}

bool SdlRenderer::beginTarget(BackendTexture& target) {
    // Checked before the cast, which holds only for this renderer's own textures.
    if (target.owner() != this) return false;
    SDL_Texture* t = static_cast<SdlTextureHandle&>(target).get();
    if (!t) return false;
    pushTarget(t, target.width(), target.height(), 1);
    return true;
}

void SdlRenderer::endTarget() {
    // The window's entry stays, so an endTarget() without a matching begin does nothing.
    if (targets.size() <= 1) return;
    // popTarget() would send only our batch; flush() also empties SDL's queue, which makes the
    // texture's pixels final.
    flush();
    popTarget();
}

void SdlRenderer::destroyTexture(SDL_Texture* texture) {
    // Pending geometry may still use the texture, so it is drawn first. The pointer is then
    // forgotten, as a later texture could get the same address and be taken for this one.
    if (texture == batchTexture) {
        sendBatch();
        batchTexture = nullptr;
    }
    for (const Target& t : targets) {
        // Still bound: leave it to SDL, which frees it with the renderer.
        if (t.texture == texture) return;
    }
    SDL_DestroyTexture(texture);
}

// --- Targets ------------------------------------------------------------

void SdlRenderer::refreshWindowTarget() {
    Target& window = targets.front();
    int w = 1, h = 1;
    // SDL reports the size of the bound target, so the window's size can be read only while no
    // texture is bound. If the call fails, the previous size stays.
    if (targets.size() == 1 && SDL_GetRendererOutputSize(renderer, &w, &h) == 0) {
        window.width = w;
        window.height = h;
    }
    // Set afresh on each call, so the narrowing factor below is applied once and does not build up
    // from frame to frame.
    window.pixelsPerUnit = Director::getInstance()->getContentScale();
    if (targets.size() != 1) return;
    int bw = windowBufferWidth, bh = windowBufferHeight;
    // A buffer that is unset, larger than the output or equal to it leaves the full viewport. For
    // a 1000 x 800 output and a 500 x 400 buffer, the viewport is 500 x 400 at (0, 400) and a
    // scale of 2 becomes 1.
    if (bw > 0 && bh > 0 && bw <= w && bh <= h && (bw != w || bh != h)) {
        // SDL still takes the output for w x h and draws the bottom-left
        // bw x bh of it into the buffer's pixels: that is all of the buffer.
        SDL_Rect buffer{0, h - bh, bw, bh};
        SDL_RenderSetViewport(renderer, &buffer);
        windowViewportNarrowed = true;
        window.width = bw;
        window.height = bh;
        window.pixelsPerUnit *= static_cast<float>(bw) / static_cast<float>(w);
    } else if (windowViewportNarrowed) {
        SDL_RenderSetViewport(renderer, nullptr);
        windowViewportNarrowed = false;
    }
}

void SdlRenderer::setWindowBuffer(int width, int height) {
    // Only stored here: the viewport changes at the next refreshWindowTarget(), which beginFrame()
    // calls. Zero for either side means the whole output.
    windowBufferWidth = width;
    windowBufferHeight = height;
}

void SdlRenderer::pushTarget(SDL_Texture* texture, int width, int height, float pixelsPerUnit) {
    sendBatch();
    // The current clip count becomes the target's base, which hides the outer clips without
    // removing them.
    targets.push_back({texture, width, height, pixelsPerUnit, clips.size()});
    // Bound after the push, because applyClip() looks at the top of the target stack.
    bindTarget(targets.back());
}

void SdlRenderer::popTarget() {
    if (targets.size() <= 1) return;
    sendBatch();
    // Removes clips left pushed inside the target, so the outer target's own clip is on top when
    // it is bound again.
    clips.resize(targets.back().clipBase);
    targets.pop_back();
    bindTarget(targets.back());
}

void SdlRenderer::bindTarget(const Target& target) {
    SDL_SetRenderTarget(renderer, target.texture);
    applyClip();
}

void SdlRenderer::clear(const Color4F& c) {
    // Earlier geometry has to reach the target before the fill, or it would appear on top of the
    // cleared picture.
    sendBatch();
    SDL_SetRenderDrawColor(renderer, toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a));
    SDL_RenderClear(renderer);
}

// --- Clipping -----------------------------------------------------------

const SdlRenderer::Clip* SdlRenderer::topClip() const {
    // Clips below the base belong to outer targets, so a target that has pushed none is unclipped.
    return clips.size() > targets.back().clipBase ? &clips.back() : nullptr;
}

bool SdlRenderer::clippedAway() const {
    const Clip* c = topClip();
    return c && c->empty;
}

void SdlRenderer::applyClip() {
    const Clip* c = topClip();
    // An empty clip is not given to SDL; the draw methods drop its geometry through clippedAway()
    // instead.
    SDL_RenderSetClipRect(renderer, c && !c->empty ? &c->rect : nullptr);
}

void SdlRenderer::pushClipRect(const Rect& world) {
    // Pending geometry was added under the old clip and must be drawn with it.
    sendBatch();
    const Target& t = targets.back();
    float s = t.pixelsPerUnit, h = static_cast<float>(t.height);
    // Edges are rounded, not sizes, so rectangles that touch in the world share a pixel edge. The
    // vertical ones swap in the flip: at height 600 and scale 2, world y 50 to 100 gives top 400
    // and bottom 500.
    int left = static_cast<int>(std::lround(world.getMinX() * s));
    int right = static_cast<int>(std::lround(world.getMaxX() * s));
    int top = static_cast<int>(std::lround(h - world.getMaxY() * s));
    int bottom = static_cast<int>(std::lround(h - world.getMinY() * s));
    Clip clip{{left, top, right - left, bottom - top}, right <= left || bottom <= top};
    // Each clip is stored already cut by the one outside it, so the top entry alone is enough for
    // drawing. Inside an empty clip every nested one is empty too.
    if (const Clip* outer = topClip()) {
        SDL_Rect both;
        clip.empty = clip.empty || outer->empty || !SDL_IntersectRect(&outer->rect, &clip.rect, &both);
        if (!clip.empty) clip.rect = both;
    }
    clips.push_back(clip);
    applyClip();
}

void SdlRenderer::popClipRect() {
    // A pop too many is ignored and cannot remove a clip of the outer target.
    if (clips.size() <= targets.back().clipBase) return;
    sendBatch();
    clips.pop_back();
    applyClip();
}

// --- Frames and pixels --------------------------------------------------

void SdlRenderer::beginFrame(const Color4F& clearColor) {
    if (targets.size() > 1) {
        log("a frame began while a render texture was still drawing; its end() is missing");
        while (targets.size() > 1) popTarget();
    }
    // Leftover clips go before the window is bound, since binding applies the top one. The window
    // must in turn be bound before its size is read.
    clips.clear();
    bindTarget(targets.front());
    refreshWindowTarget();
    resetStats();
    clear(clearColor);
}

void SdlRenderer::endFrame() {
    sendBatch();
    SDL_RenderPresent(renderer);
}

bool SdlRenderer::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    // Pending geometry has to be drawn before its pixels can be read.
    flush();
    const Target& t = targets.back();
    width = t.width;
    height = t.height;
    // The cast makes the whole product size_t, so a large picture does not overflow int.
    rgba.resize(static_cast<size_t>(width) * height * 4);
    // A null rectangle means the current viewport, which for a narrowed window matches the size
    // stored in its target. On failure the output arguments have already been changed.
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) != 0) {
        log("cannot read pixels: %s", SDL_GetError());
        return false;
    }
    return true;
}

bool SdlRenderer::saveScreenshot(const std::string& pngPath, std::string* problem) {
    Director* director = Director::getInstance();
    Size frame = director->getFrameSize();
    int w = std::max(1, static_cast<int>(std::lround(frame.width)));
    int h = std::max(1, static_cast<int>(std::lround(frame.height)));
    // The target is kept between calls and remade when the frame size changes, or when an earlier
    // attempt left it null.
    if (!screenshotTarget || screenshotWidth != w || screenshotHeight != h) {
        if (screenshotTarget) destroyTexture(screenshotTarget);
        screenshotTarget = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
        screenshotWidth = w;
        screenshotHeight = h;
        if (!screenshotTarget) {
            log("cannot create a %dx%d screenshot target: %s", w, h, SDL_GetError());
            if (problem) *problem = "cannot create a screenshot target of the frame size";
            return false;
        }
    }
    // The scene is drawn again into a texture of the frame's size, so the picture does not depend
    // on what the window shows or on its size.
    pushTarget(screenshotTarget, w, h, director->getContentScale());
    clear(director->getClearColor());
    director->drawScene(*this);
    Image image;
    // Reads the top target, so it has to come before the pop, which happens whether or not the
    // read worked.
    bool ok = readPixels(image.rgba, image.width, image.height);
    popTarget();
    if (!ok && problem) *problem = "cannot read the drawn pixels";
    // After a failed read nothing is written, and the message set above stays.
    return ok && image.savePngWithoutAlpha(pngPath, problem);
}

}  // namespace eng
