#pragma once
// A node that shows a rectangle of a texture. Sprites are centred on their
// position by default. Changing the texture or frame resets the shown
// rectangle and the content size, so hit areas follow the new picture.
#include <string>

#include "engine/core/Node.h"

namespace eng {

class SpriteFrame;
class Texture2D;

class Sprite : public Node {
public:
    static Sprite* create();
    static Sprite* create(const std::string& imageName);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    ~Sprite() override;

    void setTexture(const std::string& imageName);
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture; }
    // Pixels of the texture, top-left origin.
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return textureRect; }
    void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& imageName);

    void setFlippedX(bool f) { flippedX = f; }
    void setFlippedY(bool f) { flippedY = f; }
    bool isFlippedX() const { return flippedX; }
    bool isFlippedY() const { return flippedY; }
    void setBlendFunc(const BlendFunc& b) { blend = b; }
    const BlendFunc& getBlendFunc() const { return blend; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;
    std::string getResourceName() const override;

protected:
    Sprite();
    void replaceTexture(Texture2D* t);
    bool drawFrameOnly(Renderer& renderer, const AffineTransform& toWorld, Color4B c) const;

    Texture2D* texture = nullptr;
    Rect textureRect;
    bool flippedX = false, flippedY = false;
    BlendFunc blend;
};

}  // namespace eng
