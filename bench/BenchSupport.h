#pragma once
// What the benchmarks share: the game's frame and design size, a scene that
// runs for the life of one benchmark call, and a tiny deterministic spread of
// numbers for placing things (the engine's own generator stays reserved for
// what the engine draws from it, such as particles).
#include <cstdint>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"

namespace bench {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kWidth = 1300, kHeight = 768;

inline void setUpDirector() {
    eng::Director* director = eng::Director::getInstance();
    director->setFrameSize(kWidth, kHeight);
    director->setDesignResolutionSize(kWidth, kHeight, eng::ResolutionPolicy::FIXED_HEIGHT);
}

// Runs `scene` from construction (one zero-time frame switches it in) and
// tears the director down at the end, so every benchmark starts clean.
class RunningScene {
public:
    explicit RunningScene(eng::Scene* scene) {
        setUpDirector();
        eng::Director::getInstance()->runWithScene(scene);
        eng::Director::getInstance()->mainLoop(0);
    }
    ~RunningScene() { eng::Director::getInstance()->end(); }
    RunningScene(const RunningScene&) = delete;
    RunningScene& operator=(const RunningScene&) = delete;
};

// Reproducible values in [0, 1) from an index: the same layout every run.
inline float spread(uint32_t i, uint32_t salt = 0) {
    uint32_t x = i * 2654435761u ^ (salt + 0x9E3779B9u) * 40503u;
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    return static_cast<float>(x >> 8) / 16777216.0f;
}

}  // namespace bench
