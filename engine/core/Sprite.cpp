/*
 * Shows part of a texture as one quad, holding a reference to the texture for as long as it is
 * set. Every way of choosing a picture goes through replaceTexture() for ownership and then
 * setTextureRect(), which also resizes the content. draw() turns that pixel rectangle into texture
 * coordinates and stretches it over the content size.
 */
#include "engine/core/Sprite.h"

#include "engine/core/Texture2D.h"
#include "engine/render/Renderer.h"

namespace eng {

Sprite::Sprite() { anchorPoint = {0.5f, 0.5f}; }

Sprite::~Sprite() {
    if (texture) texture->release();
}

Sprite* Sprite::create() {
    auto* s = new Sprite();
    s->autorelease();
    return s;
}

Sprite* Sprite::create(const std::string& imageName) {
    Sprite* s = create();
    s->setTexture(imageName);
    return s;
}

Sprite* Sprite::createWithTexture(Texture2D* t) {
    Sprite* s = create();
    s->setTexture(t);
    return s;
}

Sprite* Sprite::createWithTexture(Texture2D* t, const Rect& rect) {
    Sprite* s = create();
    s->replaceTexture(t);
    s->setTextureRect(rect);
    return s;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    Sprite* s = create();
    s->setSpriteFrame(frame);
    return s;
}

void Sprite::replaceTexture(Texture2D* t) {
    if (t == texture) return;
    // Retain comes before release, so the new texture survives even if the old one held the last
    // link to it.
    if (t) t->retain();
    if (texture) texture->release();
    texture = t;
}

void Sprite::setTexture(const std::string& imageName) { setTexture(TextureCache::instance().addImage(imageName)); }

void Sprite::setTexture(Texture2D* t) {
    replaceTexture(t);
    // A null texture gives an empty rectangle, so the content size drops to zero.
    Size size = t ? t->getContentSize() : Size{};
    setTextureRect({0, 0, size.width, size.height});
}

void Sprite::setTextureRect(const Rect& rect) {
    textureRect = rect;
    setContentSize(rect.size);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    // Only the frame's texture and rectangle are taken; the frame itself is not kept and may be
    // freed afterwards.
    replaceTexture(frame->getTexture());
    setTextureRect(frame->getRect());
}

void Sprite::setSpriteFrame(const std::string& imageName) { setSpriteFrame(SpriteFrame::create(imageName)); }

std::string Sprite::getResourceName() const { return texture ? texture->getName() : std::string(); }

void Sprite::draw(Renderer& renderer, const AffineTransform& toWorld) {
    if (!texture || contentSize.width <= 0 || contentSize.height <= 0) return;
    float tw = static_cast<float>(texture->getPixelsWide());
    float th = static_cast<float>(texture->getPixelsHigh());
    // Pixels become fractions of the texture: in a 64x64 texture, a rectangle at (16, 0) sized
    // 32x16 gives u 0.25 to 0.75 and v 0 to 0.25.
    float u0 = textureRect.getMinX() / tw, u1 = textureRect.getMaxX() / tw;
    // Texture rectangles count rows from the top; v grows downwards.
    float vTop = textureRect.getMinY() / th, vBottom = textureRect.getMaxY() / th;
    // Flipping swaps coordinates, not corners, so the node's geometry stays the same.
    if (flippedX) std::swap(u0, u1);
    if (flippedY) std::swap(vTop, vBottom);
    Color4B c{color.r, color.g, color.b, opacity};
    float w = contentSize.width, h = contentSize.height;
    Vertex quad[4] = {
        {toWorld.apply({0, 0}), c, {u0, vBottom}},
        {toWorld.apply({w, 0}), c, {u1, vBottom}},
        {toWorld.apply({0, h}), c, {u0, vTop}},
        {toWorld.apply({w, h}), c, {u1, vTop}},
    };
    renderer.drawQuad(texture, quad, blend);
}

}  // namespace eng
