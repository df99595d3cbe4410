#pragma once
// A renderer that draws nothing: it counts the geometry it is given and, if
// asked, keeps it. Benchmarks use it to time the scene's own work, and tests
// use it to check what nodes draw without needing pixels. It splits batches
// by the same rule as the SDL renderer (a change of texture, blend function
// or clip starts a new one), so its batch count is the number of geometry
// calls the SDL renderer would make. Unlike that renderer it keeps geometry
// under an empty clip.
//
// It serves render textures too: its targets are plain pictures that clear()
// fills and readPixels() returns; geometry drawn into them is counted (in the
// target's units) but not rasterised, so a run without a drawing device can
// still make, clear, draw into and read back render textures.
#include <memory>
#include <vector>

#include "engine/core/Image.h"
#include "engine/render/Renderer.h"

namespace eng {

class NullRenderer : public Renderer {
public:
    struct Batch {
        Texture2D* texture;
        BlendFunc blend;
        size_t vertexCount, indexCount;
    };
    struct Counts {
        size_t quads = 0;
        size_t triangleCalls = 0;
        size_t vertices = 0;
        size_t indices = 0;
        size_t targetsMade = 0;  // createTarget() calls that gave a target
        size_t clears = 0;       // clear() calls on a target
    };

    // Keep every vertex (world units) in getVertices(); off by default.
    void setKeepGeometry(bool keep) { keepGeometry = keep; }

    void drawQuad(Texture2D* texture, const Vertex (&corners)[4], BlendFunc blend) override {
        ++counts.quads;
        add(texture, corners, 4, 6, blend);
    }
    void drawTriangles(Texture2D* texture, const Vertex* vertices, size_t vertexCount, const uint16_t* /*indices*/,
                       size_t indexCount, BlendFunc blend) override {
        ++counts.triangleCalls;
        add(texture, vertices, vertexCount, indexCount ? indexCount : vertexCount - vertexCount % 3, blend);
    }
    void pushClipRect(const Rect& worldRect) override {
        clipStack.push_back(worldRect);
        batchBroken = true;
    }
    void popClipRect() override {
        // A target's pops never reach the clips of the target outside it.
        size_t base = targets.empty() ? 0 : targets.back().clipBase;
        if (clipStack.size() > base) clipStack.pop_back();
        batchBroken = true;
    }

    std::shared_ptr<BackendTexture> createTarget(int width, int height) override;
    bool beginTarget(BackendTexture& target) override;
    void endTarget() override;
    void clear(const Color4F& color) override;
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;
    // Targets begun and not yet ended.
    size_t getTargetDepth() const { return targets.size(); }

    const Counts& getCounts() const { return counts; }
    const std::vector<Batch>& getBatches() const { return batches; }
    size_t getBatchCount() const { return batches.size(); }
    const std::vector<Vertex>& getVertices() const { return kept; }
    const std::vector<Rect>& getClipStack() const { return clipStack; }

    // Forgets what was drawn (keeping the storage), as at a new frame.
    void reset() {
        counts = Counts{};
        batches.clear();
        kept.clear();
        clipStack.clear();
        batchBroken = false;
    }

private:
    class Target;

    void add(Texture2D* texture, const Vertex* vertices, size_t vertexCount, size_t indexCount, BlendFunc blend) {
        if (vertexCount == 0) return;
        counts.vertices += vertexCount;
        counts.indices += indexCount;
        if (batches.empty() || batchBroken || batches.back().texture != texture || !(batches.back().blend == blend)) {
            batches.push_back({texture, blend, 0, 0});
            batchBroken = false;
        }
        batches.back().vertexCount += vertexCount;
        batches.back().indexCount += indexCount;
        if (keepGeometry) kept.insert(kept.end(), vertices, vertices + vertexCount);
    }

    bool keepGeometry = false;
    bool batchBroken = false;
    Counts counts;
    std::vector<Batch> batches;
    std::vector<Vertex> kept;
    std::vector<Rect> clipStack;
    struct Bound {
        Target* target;
        size_t clipBase;  // this target's clips start here in clipStack
    };
    std::vector<Bound> targets;
    // Its targets hold it weakly, to know when this renderer has gone.
    std::shared_ptr<char> alive = std::make_shared<char>();
};

}  // namespace eng
