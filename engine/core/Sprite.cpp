/*
 * Draws a rectangle of a texture as a quad filling the node's content size. The texture setters
 * all go through replaceTexture, which holds one reference to the current texture, and then
 * setTextureRect, which sets the content size to match. At draw time the rectangle becomes texture
 * coordinates and the corners go through the node's transform. A whole picture with a clear middle
 * may be drawn as four strips instead.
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

// Swaps the texture directly, since setTexture would first set the rectangle to the whole picture.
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

// Retains the new texture before releasing the old one, so it survives even if the old one held
// its last other reference. Null just drops the current texture.
void Sprite::replaceTexture(Texture2D* t) {
    if (t == texture) return;
    if (t) t->retain();
    if (texture) texture->release();
    texture = t;
}

void Sprite::setTexture(const std::string& imageName) { setTexture(TextureCache::instance().addImage(imageName)); }

// A null texture leaves an empty rectangle and a zero content size. Setting the same texture again
// still resets both.
void Sprite::setTexture(Texture2D* t) {
    replaceTexture(t);
    Size size = t ? t->getContentSize() : Size{};
    setTextureRect({0, 0, size.width, size.height});
}

void Sprite::setTextureRect(const Rect& rect) {
    textureRect = rect;
    setContentSize(rect.size);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    replaceTexture(frame->getTexture());
    setTextureRect(frame->getRect());
}

void Sprite::setSpriteFrame(const std::string& imageName) { setSpriteFrame(SpriteFrame::create(imageName)); }

std::string Sprite::getResourceName() const { return texture ? texture->getName() : std::string(); }

void Sprite::draw(Renderer& renderer, const AffineTransform& toWorld) {
    if (!texture || contentSize.width <= 0 || contentSize.height <= 0) return;
    float tw = static_cast<float>(texture->getPixelsWide());
    float th = static_cast<float>(texture->getPixelsHigh());
    float u0 = textureRect.getMinX() / tw, u1 = textureRect.getMaxX() / tw;
    // Texture rectangles count rows from the top; v grows downwards.
    float vTop = textureRect.getMinY() / th, vBottom = textureRect.getMaxY() / th;
    // Swapping coordinates mirrors the picture inside the same corners, so position and hit area
    // stay put.
    if (flippedX) std::swap(u0, u1);
    if (flippedY) std::swap(vTop, vBottom);
    Color4B c{color.r, color.g, color.b, opacity};
    float w = contentSize.width, h = contentSize.height;
    if (drawFrameOnly(renderer, toWorld, c)) return;
    Vertex quad[4] = {
        {toWorld.apply({0, 0}), c, {u0, vBottom}},
        {toWorld.apply({w, 0}), c, {u1, vBottom}},
        {toWorld.apply({0, h}), c, {u0, vTop}},
        {toWorld.apply({w, h}), c, {u1, vTop}},
    };
    renderer.drawQuad(texture, quad, blend);
}

// A picture with a see-through middle (a frame) drawn whole, unflipped, with
// a blend that leaves the target as it is under see-through pixels: four
// strips around the middle give the same pixels without shading the middle.
bool Sprite::drawFrameOnly(Renderer& renderer, const AffineTransform& toWorld, Color4B c) const {
    // Relies on draw having ruled out a null texture and a zero width or height, which are
    // divisors below.
    const Rect& middle = texture->getClearMiddle();
    float tw = static_cast<float>(texture->getPixelsWide()), th = static_cast<float>(texture->getPixelsHigh());
    bool whole = textureRect.origin == Vec2{0, 0} && textureRect.size.width == tw && textureRect.size.height == th;
    // At zero alpha the source adds nothing and both destination factors equal one.
    bool leavesTarget = blend.src == BlendFactor::SrcAlpha &&
                        (blend.dst == BlendFactor::OneMinusSrcAlpha || blend.dst == BlendFactor::One);
    if (middle.size.width <= 0 || !whole || flippedX || flippedY || !leavesTarget) return false;
    float w = contentSize.width, h = contentSize.height;
    // The middle in content units (y up) and texture coordinates (v down).
    float u0 = middle.getMinX() / tw, u1 = middle.getMaxX() / tw;
    float v0 = middle.getMinY() / th, v1 = middle.getMaxY() / th;
    // With a texture 100 high, a middle from row 20 to 70 and a content height of 200, yTop is 160
    // and yBottom is 60.
    float x0 = u0 * w, x1 = u1 * w, yTop = (1 - v0) * h, yBottom = (1 - v1) * h;
    auto strip = [&](float left, float bottom, float right, float top) {
        Vertex quad[4] = {
            {toWorld.apply({left, bottom}), c, {left / w, 1 - bottom / h}},
            {toWorld.apply({right, bottom}), c, {right / w, 1 - bottom / h}},
            {toWorld.apply({left, top}), c, {left / w, 1 - top / h}},
            {toWorld.apply({right, top}), c, {right / w, 1 - top / h}},
        };
        renderer.drawQuad(texture, quad, blend);
    };
    // The side strips span only the height between these two, so no pixel is blended twice where
    // the picture is translucent.
    strip(0, 0, w, yBottom);
    strip(0, yTop, w, h);
    strip(0, yBottom, x0, yTop);
    strip(x1, yBottom, w, yTop);
    return true;
}

}  // namespace eng
