/*
 * Draws the scene below one node into a screen-sized texture once, then shows that texture in its
 * place on later frames. drawInPlace() decides whether the held picture still fits the frame size,
 * the content scale and the device, and calls take() when it does not. Included nodes are drawn
 * over it, at once when a picture is already taken and again at each new take.
 */
#include "engine/widgets/Still.h"

#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/widgets/RenderTexture.h"

namespace eng {

Still* Still::create() {
    auto* still = new Still();
    still->autorelease();
    return still;
}

Still::~Still() = default;

void Still::include(Node* node) {
    included.emplace_back(node);
    // taken is tested first because it is true only after a full take, which is what guarantees a
    // picture to ask.
    if (!taken || !picture->getRenderer()) return;
    picture->begin();
    if (Renderer* renderer = picture->isDrawing() ? Renderer::current() : nullptr) drawIncluded(*renderer, *node);
    picture->end();
}

void Still::retake() {
    taken = false;
    // Clearing this lets a size that failed before be tried again.
    failedSize = {};
    included.clear();
}

void Still::drawIncluded(Renderer& renderer, Node& node) const {
    AffineTransform parentToWorld = node.getParent() ? node.getParent()->getNodeToWorldTransform() : AffineTransform{};
    bool shownBefore = node.isVisible();
    node.setVisible(true);
    // The node is visited with its parent's world transform, scaled from scene units to the
    // picture's pixels.
    node.visit(renderer, AffineTransform::scaling(takenPixelsPerUnit, takenPixelsPerUnit) * parentToWorld);
    node.setVisible(shownBefore);
}

bool Still::drawInPlace(Renderer& renderer, Node& owner, const Node& child) {
    // A renderer that only records geometry (or draws elsewhere) gets the
    // screen itself.
    if (!Renderer::makesRenderTexturesWith(renderer)) return false;
    Director* director = Director::getInstance();
    Size frame = director->getFrameSize();
    float pixelsPerUnit = director->getContentScale();
    int width = static_cast<int>(std::lround(frame.width)), height = static_cast<int>(std::lround(frame.height));
    bool current = taken && picture && picture->getRenderer() && picture->getPixelsWide() == width &&
                   picture->getPixelsHigh() == height && takenPixelsPerUnit == pixelsPerUnit;
    if (!current) {
        // A picture that could not be made (the device out of memory, say)
        // is not tried again, nor logged, every frame at this size.
        if (failedSize == Size{frame.width, frame.height}) return false;
        if (!take(owner, child, width, height, pixelsPerUnit)) {
            failedSize = {frame.width, frame.height};
            return false;
        }
    }
    // The picture lies on the screen, whatever the owner's own transform.
    shown->visit(renderer, AffineTransform::identity());
    return true;
}

bool Still::take(Node& owner, const Node& child, int width, int height, float pixelsPerUnit) {
    // Cleared first so that an early return leaves no stale picture counted as current.
    taken = false;
    if (!picture || picture->getPixelsWide() != width || picture->getPixelsHigh() != height) {
        picture = RenderTexture::create(width, height);
        shown = Sprite::createWithTexture(picture->getTexture());
        shown->setAnchorPoint({0, 0});
        shown->setPosition(0, 0);
        // Opaque: the screen's clear colour lies under all of it.
        shown->setBlendFunc(BlendFunc::DISABLE);
    }
    // Undoes the pixel scale: a picture 1600 pixels wide at 2 pixels per unit covers 800 units.
    shown->setScale(1 / pixelsPerUnit);
    picture->begin();
    Renderer* renderer = picture->isDrawing() ? Renderer::current() : nullptr;
    if (!renderer) return false;
    Color4F clear = Director::getInstance()->getClearColor();
    renderer->clear({clear.r, clear.g, clear.b, 1});
    Node* root = &owner;
    while (root->getParent()) root = root->getParent();
    root->visitUntil(*renderer, AffineTransform::scaling(pixelsPerUnit, pixelsPerUnit), &child);
    // Must come before the included nodes, since drawIncluded() scales by it.
    takenPixelsPerUnit = pixelsPerUnit;
    for (const RefPtr<Node>& node : included) drawIncluded(*renderer, *node);
    picture->end();
    taken = true;
    return true;
}

}  // namespace eng
