#pragma once
// A picture the game draws into: between begin() and end(), visiting a node
// draws it and its children onto the texture by the node's transform
// relative to its own parent, whether the node is in a scene or not. The
// texture is one pixel per unit with (0, 0) at its bottom-left, and reads
// back upright (row 0 at the top).
//
// In a scene the render texture shows its picture through getSprite(), a
// child centred on the render texture's position (the node has the
// picture's size and a centred anchor). Erasing stamps (BlendFunc::ERASE)
// cut transparent holes into it.
//
// It draws with Renderer::forRenderTextures(), through the Renderer
// interface only: the SDL device (opened on the first render texture, also
// headless) or a renderer a host or test chose, such as the null one.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Node.h"

namespace eng {

class BackendTexture;
class Renderer;
class Sprite;
class Texture2D;

class RenderTexture : public Node {
public:
    // Makes its target at once. Without a renderer for it (the reason is
    // logged) the render texture stays blank and reads back nothing.
    static RenderTexture* create(int width, int height);
    ~RenderTexture() override;

    // Makes this texture the target of Node::visit() until end().
    void begin();
    void beginWithClear(float r, float g, float b, float a);
    // Fills the whole texture; channels 0..1. Works inside or outside
    // begin()/end().
    void clear(float r, float g, float b, float a);
    // Finishes the drawing at once and restores the previous target.
    void end();
    bool isDrawing() const { return drawing; }

    Sprite* getSprite() const { return sprite; }
    Texture2D* getTexture() const { return texture; }
    int getPixelsWide() const { return width; }
    int getPixelsHigh() const { return height; }
    // The renderer holding its pixels; null when it has none (no renderer
    // for it, or the device closed and its pixels went with it).
    Renderer* getRenderer() const;

    // RGBA, width * height * 4 bytes, row 0 at the top.
    bool readPixels(std::vector<uint8_t>& rgba);

    // Copies the pixels of every render texture into memory (the game goes
    // to the background, where a device may lose them: a browser's WebGL
    // context, Android's surface). When the device is made again, each
    // shows its kept picture and draws on from it.
    static void keepAllPixels();
    // Writes the picture as a PNG without alpha, before returning.
    bool saveToFile(const std::string& pngPath);

protected:
    RenderTexture() = default;
    void initWithSize(int width, int height);

private:
    // The renderer holding this texture's pixels, making them first (or
    // again, after the device reopened) if needed; null without one.
    Renderer* ensureTarget();

    // Puts the kept pixels into a target just made.
    void restoreKeptPixels(Renderer& renderer);

    int width = 0, height = 0;
    Texture2D* texture = nullptr;
    Sprite* sprite = nullptr;
    std::shared_ptr<BackendTexture> target;
    Renderer* previousRenderer = nullptr;
    bool drawing = false;
};

}  // namespace eng
