// The cost of one frame's update when 10,000 nodes each run an endless
// sequence (move, grow, wait, move back, shrink, call back): the action
// manager's stepping of nested actions, the scheduler and the pool drain, as
// one Director::mainLoop(1/60) call. Nothing is drawn.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/BenchSupport.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/core/Texture2D.h"

namespace {

constexpr int kNodes = 10000;

eng::Action* endlessSequence(int i, uint64_t& callbacks) {
    using namespace eng;
    // Lengths differ per node so the sequences sit at every phase at once,
    // as in a busy level, and not all switch step on the same frame.
    float move = 0.4f + 0.6f * bench::spread(i, 1);
    float hold = 0.1f + 0.3f * bench::spread(i, 2);
    Vec2 delta{30.0f + 40.0f * bench::spread(i, 3), 20.0f * bench::spread(i, 4) - 10.0f};
    return RepeatForever::create(Sequence::create(MoveBy::create(move, delta), ScaleTo::create(0.25f, 1.2f),
                                                  DelayTime::create(hold), MoveBy::create(move, -delta),
                                                  ScaleTo::create(0.25f, 1.0f), CallFunc::create([&callbacks] {
                                                      ++callbacks;
                                                  })));
}

void BM_Update10kSequences(benchmark::State& state) {
    using namespace eng;
    uint64_t callbacks = 0;
    Scene* scene = Scene::create();
    Texture2D* texture = Texture2D::createPlaceholder("bench_node", 32, 32);
    for (int i = 0; i < kNodes; ++i) {
        Sprite* s = Sprite::createWithTexture(texture);
        s->setPosition(bench::spread(i, 5) * bench::kWidth, bench::spread(i, 6) * bench::kHeight);
        scene->addChild(s);
        s->runAction(endlessSequence(i, callbacks));
    }
    bench::RunningScene running(scene);
    Director* director = Director::getInstance();
    // Four seconds of play first: every sequence has finished a round (the
    // longest takes 2.9 s) and they have spread over their steps.
    for (int i = 0; i < 240; ++i) director->mainLoop(bench::kFrame);
    if (callbacks < static_cast<uint64_t>(kNodes)) {
        state.SkipWithError("some sequences never finished a round: the actions did not run");
        return;
    }
    callbacks = 0;

    for (auto _ : state) director->mainLoop(bench::kFrame);

    state.counters["nodes"] = kNodes;
    state.counters["callbacks_per_frame"] =
        benchmark::Counter(static_cast<double>(callbacks), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Update10kSequences)->Unit(benchmark::kMillisecond);

}  // namespace
