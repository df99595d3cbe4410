#include "engine/widgets/ProgressTimer.h"

#include <algorithm>
#include <utility>

#include "engine/core/Sprite.h"
#include "engine/core/Texture2D.h"
#include "engine/render/Renderer.h"

namespace eng {
namespace {

// The shown part of one axis, as fractions [min, max] of the content. An
// axis that does not change stays whole; one that does is `alpha` long,
// centred on the midpoint and pushed back inside [0, 1].
std::pair<float, float> barSpan(float midpoint, float rate, float alpha) {
    float half = ((1.0f - rate) + alpha * rate) * 0.5f;
    float lo = midpoint - half, hi = midpoint + half;
    if (lo < 0) {
        hi -= lo;
        lo = 0;
    }
    if (hi > 1) {
        lo -= hi - 1;
        hi = 1;
    }
    return {std::max(0.0f, lo), std::min(1.0f, hi)};
}

}  // namespace

ProgressTimer::ProgressTimer() { anchorPoint = {0.5f, 0.5f}; }

ProgressTimer::~ProgressTimer() {
    if (sprite) sprite->release();
}

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* timer = new ProgressTimer();
    timer->autorelease();
    timer->setSprite(sprite);
    return timer;
}

void ProgressTimer::setPercentage(float percent) {
    // Written so that NaN reads as empty.
    percentage = percent > 0 ? std::min(percent, 100.0f) : 0.0f;
}

void ProgressTimer::setSprite(Sprite* s) {
    if (s == sprite) return;
    if (s) s->retain();
    if (sprite) sprite->release();
    sprite = s;
    setContentSize(sprite ? sprite->getContentSize() : Size{});
}

Rect ProgressTimer::getVisibleRect() const {
    float alpha = percentage / 100.0f;
    if (alpha <= 0) return {};
    auto [x0, x1] = barSpan(midpoint.x, std::clamp(barChangeRate.x, 0.0f, 1.0f), alpha);
    auto [y0, y1] = barSpan(midpoint.y, std::clamp(barChangeRate.y, 0.0f, 1.0f), alpha);
    float w = contentSize.width, h = contentSize.height;
    return {x0 * w, y0 * h, (x1 - x0) * w, (y1 - y0) * h};
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& toWorld) {
    Texture2D* texture = sprite ? sprite->getTexture() : nullptr;
    Rect shown = getVisibleRect();
    if (!texture || shown.size.width <= 0 || shown.size.height <= 0) return;

    // Fractions of the content, y up, mapped onto the sprite's texture
    // rectangle, whose rows count from the top.
    const Rect& tr = sprite->getTextureRect();
    float w = contentSize.width, h = contentSize.height;
    float tw = static_cast<float>(texture->getPixelsWide()), th = static_cast<float>(texture->getPixelsHigh());
    auto texCoord = [&](Vec2 p) {
        float fx = p.x / w, fy = p.y / h;
        if (sprite->isFlippedX()) fx = 1 - fx;
        if (sprite->isFlippedY()) fy = 1 - fy;
        return Vec2{(tr.getMinX() + fx * tr.size.width) / tw, (tr.getMinY() + (1 - fy) * tr.size.height) / th};
    };

    const Color3B& tint = sprite->getColor();
    Color4B c{static_cast<uint8_t>(tint.r * color.r / 255), static_cast<uint8_t>(tint.g * color.g / 255),
              static_cast<uint8_t>(tint.b * color.b / 255),
              static_cast<uint8_t>(opacity * sprite->getOpacity() / 255)};
    Vec2 corners[4] = {{shown.getMinX(), shown.getMinY()}, {shown.getMaxX(), shown.getMinY()},
                       {shown.getMinX(), shown.getMaxY()}, {shown.getMaxX(), shown.getMaxY()}};
    Vertex quad[4];
    for (int i = 0; i < 4; ++i) quad[i] = {toWorld.apply(corners[i]), c, texCoord(corners[i])};
    renderer.drawQuad(texture, quad, sprite->getBlendFunc());
}

std::string ProgressTimer::getResourceName() const { return sprite ? sprite->getResourceName() : std::string(); }

}  // namespace eng
