// The CPU side of the busiest frame the game has: a level of about 1,500
// nodes (a background, a board of grouped pieces, animated props, a heads-up
// layer with per-frame callbacks, a dimmer) and 16 particle effects of about
// 100 particles each, half of them additive. One iteration is the frame's
// update (Director::mainLoop(1/60)) plus building its draw batches, which the
// NullRenderer does by the same batching rule as the SDL back end; no pixels
// are made. The design target is 1 ms on a 2-core machine.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/core/Texture2D.h"
#include "engine/render/null/NullRenderer.h"
#include "engine/services/Random.h"
#include "engine/widgets/ParticleSystem.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace eng;

constexpr int kGroups = 60, kPiecesPerGroup = 14;
constexpr int kProps = 400;
constexpr int kHudSprites = 200, kHudTickers = 40;
constexpr int kEffects = 16, kParticlesPerEffect = 100;

struct Look {
    std::vector<Texture2D*> pieces;
    Texture2D* background;
    Texture2D* spark;
};

Look makeLook() {
    Look look;
    for (int i = 0; i < 6; ++i)
        look.pieces.push_back(Texture2D::createPlaceholder("busy_piece_" + std::to_string(i), 64 + 32 * (i % 3), 64));
    look.background = Texture2D::createPlaceholder("busy_background", 1300, 768);
    look.spark = Texture2D::createPlaceholder("busy_spark", 32, 32);
    return look;
}

Vec2 somewhere(int i, int salt) { return {bench::spread(i, salt) * bench::kWidth, bench::spread(i, salt + 1) * bench::kHeight}; }

// Groups of pieces that drift back and forth, a third of the pieces turning.
void addBoard(Node* parent, const Look& look) {
    Node* board = Layer::create();
    parent->addChild(board);
    for (int g = 0; g < kGroups; ++g) {
        Node* group = Node::create();
        group->setPosition(somewhere(g, 20));
        board->addChild(group);
        if (g % 3 == 0) {
            Vec2 sway{24, 0};
            group->runAction(RepeatForever::create(Sequence::create(EaseSineInOut::create(MoveBy::create(1.5f, sway)),
                                                                    EaseSineInOut::create(MoveBy::create(1.5f, -sway)))));
        }
        for (int p = 0; p < kPiecesPerGroup; ++p) {
            int i = g * kPiecesPerGroup + p;
            Sprite* piece = Sprite::createWithTexture(look.pieces[g % look.pieces.size()]);
            piece->setPosition(bench::spread(i, 22) * 160 - 80, bench::spread(i, 23) * 160 - 80);
            group->addChild(piece);
            if (p % 3 == 0) piece->runAction(RepeatForever::create(RotateBy::create(2.0f + bench::spread(i, 24), 360)));
        }
    }
}

// Props that pulse and blink, each round ending in a callback.
void addProps(Node* parent, const Look& look, uint64_t& rounds) {
    for (int i = 0; i < kProps; ++i) {
        Sprite* prop = Sprite::createWithTexture(look.pieces[(i / 20) % look.pieces.size()]);
        prop->setPosition(somewhere(i, 30));
        prop->setScale(0.5f);
        parent->addChild(prop);
        prop->runAction(RepeatForever::create(Sequence::create(
            EaseBackOut::create(ScaleTo::create(0.3f, 0.6f)), ScaleTo::create(0.3f, 0.5f), FadeTo::create(0.4f, 160),
            FadeTo::create(0.4f, 255), DelayTime::create(0.2f + bench::spread(i, 32)), CallFunc::create([&rounds] {
                ++rounds;
            }))));
    }
}

void addEffects(Node* parent, const Look& look) {
    for (int i = 0; i < kEffects; ++i) {
        ParticleSystem* effect = ParticleSystem::createWithTotalParticles(kParticlesPerEffect);
        effect->setTexture(look.spark);
        effect->setBlendFunc(i % 2 ? BlendFunc::ADDITIVE : BlendFunc::ALPHA_NON_PREMULTIPLIED);
        effect->setPosition(somewhere(i, 40));
        effect->setLife(1.0f);
        effect->setLifeVar(0.2f);
        effect->setEmissionRate(kParticlesPerEffect / 1.2f);
        effect->setAngle(90);
        effect->setAngleVar(40);
        effect->setSpeed(80);
        effect->setSpeedVar(30);
        effect->setGravity({0, -60});
        effect->setStartSize(20);
        effect->setStartSizeVar(6);
        effect->setEndSize(6);
        effect->setStartSpinVar(180);
        effect->setStartColor({1, 0.9f, 0.4f, 1});
        effect->setEndColor({1, 0.3f, 0.1f, 0});
        parent->addChild(effect);
    }
}

// Buttons, stars and digits; some of them tick every frame like a timer.
void addHud(Node* parent, const Look& look, uint64_t& ticks) {
    Node* hud = Layer::create();
    parent->addChild(hud, 10);
    hud->addChild(LayerColor::create({0, 0, 0, 60}));
    for (int i = 0; i < kHudSprites; ++i) {
        Sprite* item = Sprite::createWithTexture(look.pieces[i % 2]);
        item->setPosition(somewhere(i, 50));
        item->setScale(0.4f);
        hud->addChild(item);
        if (i < kHudTickers) item->schedule([&ticks](float) { ++ticks; }, "tick");
    }
}

size_t countNodes(const Node* n) {
    size_t count = 1;
    for (const Node* child : n->getChildren()) count += countNodes(child);
    return count;
}

size_t countParticles(const Node* n) {
    size_t count = 0;
    if (auto* effect = dynamic_cast<const ParticleSystem*>(n)) count += effect->getParticleCount();
    for (const Node* child : n->getChildren()) count += countParticles(child);
    return count;
}

void BM_BusyFrameCpu(benchmark::State& state) {
    Random::shared().seed(7);
    uint64_t rounds = 0, ticks = 0;
    Scene* scene = Scene::create();
    Look look = makeLook();
    scene->addChild(Sprite::createWithTexture(look.background), -1);
    addBoard(scene, look);
    addProps(scene, look, rounds);
    addEffects(scene, look);
    addHud(scene, look, ticks);

    bench::RunningScene running(scene);
    Director* director = Director::getInstance();
    NullRenderer batches;
    // Three seconds of play first: the effects reach their steady particle
    // counts, every prop has finished a round (the longest takes 2.6 s) and
    // the actions have spread over their steps.
    for (int i = 0; i < 180; ++i) director->mainLoop(bench::kFrame);
    if (rounds < static_cast<uint64_t>(kProps) || ticks == 0) {
        state.SkipWithError("the scene's actions or callbacks did not run");
        return;
    }

    double updateSeconds = 0, drawSeconds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        director->mainLoop(bench::kFrame);
        auto updated = Clock::now();
        batches.reset();
        director->drawScene(batches);
        benchmark::DoNotOptimize(batches.getBatchCount());
        auto drawn = Clock::now();
        updateSeconds += std::chrono::duration<double>(updated - start).count();
        drawSeconds += std::chrono::duration<double>(drawn - updated).count();
    }

    double frames = static_cast<double>(state.iterations());
    state.counters["update_us"] = updateSeconds / frames * 1e6;
    state.counters["batches_us"] = drawSeconds / frames * 1e6;
    state.counters["nodes"] = static_cast<double>(countNodes(scene));
    state.counters["particles"] = static_cast<double>(countParticles(scene));
    // Sprites and particles alike draw two triangles each.
    state.counters["quads"] = static_cast<double>(batches.getCounts().indices / 6);
    state.counters["batches"] = static_cast<double>(batches.getBatchCount());
}
BENCHMARK(BM_BusyFrameCpu)->Unit(benchmark::kMicrosecond);

}  // namespace
