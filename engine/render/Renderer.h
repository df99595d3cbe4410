#pragma once
// What nodes draw into. Geometry arrives in world units with a texture and a
// blend function; the back end batches consecutive geometry that shares both
// and maps world units to the pixels of the current target.
#include <cstddef>
#include <cstdint>

#include "engine/core/Types.h"

namespace eng {

class Texture2D;

struct Vertex {
    Vec2 position;  // world units
    Color4B color;
    Vec2 texCoord;  // 0..1 across the texture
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

    // The renderer that Node::visit() with no arguments draws into (the one
    // a render texture's begin() has set up), if any.
    static Renderer* current() { return currentRenderer; }
    static void setCurrent(Renderer* r) { currentRenderer = r; }

private:
    static inline Renderer* currentRenderer = nullptr;
};

}  // namespace eng
