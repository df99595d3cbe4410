#pragma once
// A renderer that draws nothing: it counts the geometry it is given and, if
// asked, keeps it. Benchmarks use it to time the scene's own work, and tests
// use it to check what nodes draw without needing pixels. It splits batches
// by the same rule as the SDL renderer (a change of texture, blend function
// or clip starts a new one), so its batch count is the number of geometry
// calls the SDL renderer would make. Unlike that renderer it keeps geometry
// under an empty clip.
#include <vector>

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
        if (!clipStack.empty()) clipStack.pop_back();
        batchBroken = true;
    }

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
};

}  // namespace eng
