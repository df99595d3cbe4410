// Drawing 2,000 sprites on the real device (SDL's opengles2 renderer; Mesa's
// llvmpipe when headless) into a 1300 x 768 offscreen target, twice: through
// the engine (node tree -> Sprite::draw -> SdlRenderer into a RenderTexture)
// and through a bare loop that a developer would write by hand with SDL
// alone. Both draw the same picture with the same uploaded textures.
//
// The bare loop is the best the engine could do, not a strawman: it keeps
// each sprite's position, size, scale and rotation in a flat array, computes
// the four corners every frame (rotation included, as the engine must),
// writes SDL_Vertex directly, reuses one index array built once, and sends
// one SDL_RenderGeometry call per run of sprites sharing a texture, which is
// the number of calls the engine's batching makes for this scene.
//
// Sprites come in runs of 25 sharing one of four textures (two 64 x 64, two
// 128 x 128), so a frame is 80 geometry calls either way. Every timed frame
// clears the target, draws, and reads one pixel back, which makes SDL send
// its queued commands and waits for llvmpipe to finish rasterising: both
// sides pay for the finished picture, not just for queueing it.
//
// The argument is the sprites' scale in percent: 100 is the game's real
// sizes (the GPU's fill dominates), 25 shrinks them to 16 and 32 pixels so
// the CPU's share, where the engine differs from the bare loop, shows.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/Sprite.h"
#include "engine/core/Texture2D.h"
#include "engine/render/sdl/RenderDevice.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/widgets/RenderTexture.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSprites = 2000;
constexpr int kRunLength = 25;
constexpr int kTargetWidth = static_cast<int>(bench::kWidth), kTargetHeight = static_cast<int>(bench::kHeight);
constexpr Uint8 kClearGrey = 51;

// One sprite as the bare loop keeps it.
struct BareSprite {
    float x, y;           // world units, y up
    float width, height;  // texture pixels
    float scale;
    float rotation;  // degrees, clockwise
};

// A run of consecutive sprites that share a texture: one draw call.
struct BareRun {
    SDL_Texture* texture;
    size_t first, count;
};

// The hand-written renderer: flat arrays and one SDL_RenderGeometry per run.
class BareLoop {
public:
    void add(SDL_Texture* texture, const BareSprite& s) {
        if (runs.empty() || runs.back().texture != texture) runs.push_back({texture, sprites.size(), 0});
        sprites.push_back(s);
        ++runs.back().count;
    }

    void prepare() {
        size_t longest = 0;
        for (const BareRun& r : runs) longest = std::max(longest, r.count);
        vertices.resize(longest * 4);
        indices.clear();
        for (size_t i = 0; i < longest; ++i) {
            int base = static_cast<int>(i * 4);
            for (int corner : {0, 1, 2, 2, 1, 3}) indices.push_back(base + corner);
        }
        for (const BareRun& r : runs) SDL_SetTextureBlendMode(r.texture, SDL_BLENDMODE_BLEND);
    }

    void draw(SDL_Renderer* sdl) {
        for (const BareRun& run : runs) {
            SDL_Vertex* v = vertices.data();
            for (size_t i = run.first; i < run.first + run.count; ++i) v = writeQuad(sprites[i], v);
            SDL_RenderGeometry(sdl, run.texture, vertices.data(), static_cast<int>(run.count * 4), indices.data(),
                               static_cast<int>(run.count * 6));
        }
    }

    size_t callsPerFrame() const { return runs.size(); }

private:
    static SDL_Vertex* writeQuad(const BareSprite& s, SDL_Vertex* out) {
        float r = -s.rotation * 3.14159265358979323846f / 180.0f;
        float cs = std::cos(r) * s.scale, sn = std::sin(r) * s.scale;
        float hw = s.width * 0.5f, hh = s.height * 0.5f;
        // Bottom-left, bottom-right, top-left, top-right, about the centre;
        // SDL counts rows from the top.
        const float cx[4] = {-hw, hw, -hw, hw}, cy[4] = {-hh, -hh, hh, hh};
        const float u[4] = {0, 1, 0, 1}, v[4] = {1, 1, 0, 0};
        for (int k = 0; k < 4; ++k) {
            float wx = s.x + cs * cx[k] - sn * cy[k];
            float wy = s.y + sn * cx[k] + cs * cy[k];
            *out++ = {{wx, kTargetHeight - wy}, {255, 255, 255, 255}, {u[k], v[k]}};
        }
        return out;
    }

    std::vector<BareSprite> sprites;
    std::vector<BareRun> runs;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};

// Waits for the target's picture: reading a pixel makes SDL send what it
// has queued and the driver finish drawing it.
void readOnePixel(SDL_Renderer* sdl) {
    SDL_Rect one{0, 0, 1, 1};
    uint32_t pixel = 0;
    SDL_RenderReadPixels(sdl, &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
    benchmark::DoNotOptimize(pixel);
}

// The same 2,000 sprites as an engine node tree and as the bare loop's
// arrays, with one offscreen target for each side.
class SpriteField {
public:
    bool open(int scalePercent, std::string& error) {
        bench::setUpDirector();
        eng::RenderDevice& device = eng::RenderDevice::instance();
        if (!device.ensureOpen(&error)) return false;
        renderer = device.getRenderer();
        sdl = renderer->getSdlRenderer();

        const int sizes[4] = {64, 64, 128, 128};
        for (int t = 0; t < 4; ++t)
            textures.emplace_back(eng::Texture2D::createPlaceholder("bench_sprite_" + std::to_string(t), sizes[t], sizes[t]));
        root = eng::Node::create();
        float scale = scalePercent / 100.0f;
        for (int i = 0; i < kSprites; ++i) addSprite(i, scale);
        bare.prepare();

        engineTarget = eng::RenderTexture::create(kTargetWidth, kTargetHeight);
        bareTarget = renderer->createTargetTexture(kTargetWidth, kTargetHeight);
        // The pool's references go; the RefPtrs keep what the field needs.
        eng::AutoreleasePool::instance().drain();
        if (!bareTarget || !bareTarget->get()) {
            error = "cannot create the bare loop's target";
            return false;
        }
        return true;
    }

    void drawWithEngine() {
        engineTarget->beginWithClear(kClearGrey / 255.0f, kClearGrey / 255.0f, kClearGrey / 255.0f, 1);
        root->visit();
        renderer->flush();
        readOnePixel(sdl);
        engineTarget->end();
    }

    void drawBare() {
        SDL_SetRenderTarget(sdl, bareTarget->get());
        SDL_SetRenderDrawColor(sdl, kClearGrey, kClearGrey, kClearGrey, 255);
        SDL_RenderClear(sdl);
        bare.draw(sdl);
        readOnePixel(sdl);
        SDL_SetRenderTarget(sdl, nullptr);
    }

    // Draws a frame each way and checks that both pictures agree and show
    // sprites, so the timings compare the same work. Also uploads the
    // textures before anything is timed.
    bool picturesAgree(std::string& error) {
        drawWithEngine();
        drawBare();
        std::vector<uint8_t> engine, handWritten;
        if (!engineTarget->readPixels(engine) || !readBareTarget(handWritten)) {
            error = "cannot read the targets back";
            return false;
        }
        size_t differing = 0, drawn = 0;
        for (size_t p = 0; p + 3 < engine.size(); p += 4) {
            int worst = 0;
            for (size_t c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int(engine[p + c]) - int(handWritten[p + c])));
            if (worst > 16) ++differing;
            if (engine[p] != kClearGrey || engine[p + 1] != kClearGrey) ++drawn;
        }
        size_t pixels = engine.size() / 4;
        if (differing * 200 > pixels) {
            error = "the engine and the bare loop draw different pictures (" + std::to_string(differing) + " pixels)";
            return false;
        }
        if (drawn * 10 < pixels) {
            error = "hardly anything was drawn (" + std::to_string(drawn) + " pixels)";
            return false;
        }
        return true;
    }

    // Geometry calls one engine frame makes.
    uint64_t engineCallsPerFrame() {
        renderer->resetStats();
        drawWithEngine();
        return renderer->getStats().geometryCalls;
    }
    size_t bareCallsPerFrame() const { return bare.callsPerFrame(); }

private:
    void addSprite(int i, float scale) {
        eng::Texture2D* texture = textures[(i / kRunLength) % textures.size()].get();
        auto* sprite = eng::Sprite::createWithTexture(texture);
        float x = bench::spread(i, 11) * bench::kWidth, y = bench::spread(i, 12) * bench::kHeight;
        // Most sprites stand upright; some are turned, as props and pieces are.
        float rotation = i % 4 == 0 ? 360.0f * bench::spread(i, 13) : 0.0f;
        sprite->setPosition(x, y);
        sprite->setScale(scale);
        sprite->setRotation(rotation);
        root->addChild(sprite);
        eng::Size size = texture->getContentSize();
        bare.add(renderer->textureFor(texture), {x, y, size.width, size.height, scale, rotation});
    }

    bool readBareTarget(std::vector<uint8_t>& rgba) {
        rgba.resize(static_cast<size_t>(kTargetWidth) * kTargetHeight * 4);
        SDL_SetRenderTarget(sdl, bareTarget->get());
        bool ok = SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), kTargetWidth * 4) == 0;
        SDL_SetRenderTarget(sdl, nullptr);
        return ok;
    }

    eng::SdlRenderer* renderer = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::vector<eng::RefPtr<eng::Texture2D>> textures;
    eng::RefPtr<eng::Node> root;
    eng::RefPtr<eng::RenderTexture> engineTarget;
    std::shared_ptr<eng::SdlTextureHandle> bareTarget;
    BareLoop bare;
};

bool openField(benchmark::State& state, SpriteField& field) {
    std::string error;
    if (!field.open(static_cast<int>(state.range(0)), error) || !field.picturesAgree(error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    return true;
}

void BM_SpriteDrawEngine(benchmark::State& state) {
    SpriteField field;
    if (!openField(state, field)) return;
    for (auto _ : state) field.drawWithEngine();
    state.counters["calls"] = static_cast<double>(field.engineCallsPerFrame());
}

void BM_SpriteDrawBareSdl(benchmark::State& state) {
    SpriteField field;
    if (!openField(state, field)) return;
    for (auto _ : state) field.drawBare();
    state.counters["calls"] = static_cast<double>(field.bareCallsPerFrame());
}

// Both sides in turns, each frame timed on its own, so the machine's noise
// falls on both alike; the order alternates so neither always follows the
// other. The iteration time is the pair; the counters split it.
void BM_SpriteDrawEngineVsBare(benchmark::State& state) {
    SpriteField field;
    if (!openField(state, field)) return;
    double engineSeconds = 0, bareSeconds = 0;
    bool engineFirst = true;
    auto timed = [](auto&& draw) {
        auto start = Clock::now();
        draw();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    for (auto _ : state) {
        double e = 0, b = 0;
        if (engineFirst) {
            e = timed([&] { field.drawWithEngine(); });
            b = timed([&] { field.drawBare(); });
        } else {
            b = timed([&] { field.drawBare(); });
            e = timed([&] { field.drawWithEngine(); });
        }
        engineFirst = !engineFirst;
        engineSeconds += e;
        bareSeconds += b;
        state.SetIterationTime(e + b);
    }
    double frames = static_cast<double>(state.iterations());
    state.counters["engine_ms"] = engineSeconds / frames * 1e3;
    state.counters["bare_ms"] = bareSeconds / frames * 1e3;
    state.counters["ratio"] = bareSeconds > 0 ? engineSeconds / bareSeconds : 0;
    state.counters["engine_calls"] = static_cast<double>(field.engineCallsPerFrame());
    state.counters["bare_calls"] = static_cast<double>(field.bareCallsPerFrame());
}

BENCHMARK(BM_SpriteDrawEngine)->Arg(100)->Arg(25)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SpriteDrawBareSdl)->Arg(100)->Arg(25)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SpriteDrawEngineVsBare)
    ->Arg(100)
    ->Arg(25)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(2.0);

}  // namespace
