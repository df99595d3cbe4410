/*
 * Builds full-window nodes and a solid-colour quad. The factories hand the first reference to the
 * autorelease pool, so a scene or layer that nothing retains is freed when the pool drains.
 */
#include "engine/core/Scene.h"

#include "engine/core/Director.h"
#include "engine/render/Renderer.h"

namespace eng {

Scene::Scene() {
    ignoreAnchor = true;
    anchorPoint = {0.5f, 0.5f};
    contentSize = Director::getInstance()->getWinSize();
}

Scene* Scene::create() {
    auto* s = new Scene();
    s->autorelease();
    return s;
}

Layer::Layer() {
    ignoreAnchor = true;
    anchorPoint = {0.5f, 0.5f};
}

bool Layer::init() {
    contentSize = Director::getInstance()->getWinSize();
    return true;
}

Layer* Layer::create() {
    auto* l = new Layer();
    l->autorelease();
    l->init();
    return l;
}

LayerColor* LayerColor::create(const Color4B& c) {
    Size win = Director::getInstance()->getWinSize();
    return create(c, win.width, win.height);
}

LayerColor* LayerColor::create(const Color4B& c, float width, float height) {
    auto* l = new LayerColor();
    l->autorelease();
    l->init();
    // Must follow init(), which sets the window size and would overwrite the requested one. The
    // colour's alpha goes into opacity, so later setOpacity() calls change what draw() shows.
    l->contentSize = {width, height};
    l->color = {c.r, c.g, c.b};
    l->opacity = c.a;
    return l;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& toWorld) {
    Color4B c{color.r, color.g, color.b, opacity};
    float w = contentSize.width, h = contentSize.height;
    Vertex quad[4] = {
        {toWorld.apply({0, 0}), c, {0, 0}},
        {toWorld.apply({w, 0}), c, {1, 0}},
        {toWorld.apply({0, h}), c, {0, 1}},
        {toWorld.apply({w, h}), c, {1, 1}},
    };
    // The null texture leaves only the vertex colours, with corners ordered bottom-left,
    // bottom-right, top-left, top-right.
    renderer.drawQuad(nullptr, quad, blend);
}

}  // namespace eng
