#pragma once
// Scenes and layers fill the visible area. Both are placed by their
// bottom-left corner and scale and rotate about their centre, which is how a
// dimmer behind a popup grows from the middle of the screen.
#include "engine/core/Node.h"

namespace eng {

class Scene : public Node {
public:
    static Scene* create();

    // What the screen shows where no picture of the scene reaches (beyond
    // its backgrounds on very wide or tall screens): black unless set.
    void setClearColor(const Color4F& c) { clearColor = c; }
    const Color4F& getClearColor() const { return clearColor; }

protected:
    Scene();
    Color4F clearColor{0, 0, 0, 1};
};

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;

protected:
    Layer();
};

// A layer filled with one colour (its colour and opacity).
class LayerColor : public Layer {
public:
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;
    void setBlendFunc(const BlendFunc& b) { blend = b; }

protected:
    LayerColor() = default;
    BlendFunc blend;
};

}  // namespace eng
