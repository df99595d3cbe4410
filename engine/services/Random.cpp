/*
 * Steps a 64-bit state and scrambles its previous value into 32 random bits. The other draws all
 * go through raw(), so each one moves the same sequence on.
 */
#include "engine/services/Random.h"

namespace eng {
namespace {
constexpr uint64_t multiplier = 6364136223846793005ULL;
// The stream is fixed: the seed alone picks the sequence.
constexpr uint64_t increment = (54ULL << 1) | 1;
}  // namespace

Random& Random::shared() {
    static Random generator;
    return generator;
}

void Random::seed(uint32_t value) {
    state = 0;
    raw();
    state += value;
    raw();
}

uint32_t Random::raw() {
    uint64_t previous = state;
    state = previous * multiplier + increment;
    auto xorShifted = static_cast<uint32_t>(((previous >> 18) ^ previous) >> 27);
    auto rotation = static_cast<uint32_t>(previous >> 59);
    // The mask turns a shift by 32, undefined when rotation is 0, into a shift by 0.
    return (xorShifted >> rotation) | (xorShifted << ((32 - rotation) & 31));
}

float Random::uniform() {
    // The 24 bits kept fit a float exactly, so the result stays below 1.
    return static_cast<float>(raw() >> 8) * (1.0f / 16777216.0f);
}

uint32_t Random::below(uint32_t bound) {
    // Values under the threshold would make the low results more likely.
    uint32_t threshold = (0u - bound) % bound;
    for (;;) {
        uint32_t value = raw();
        if (value >= threshold) return value % bound;
    }
}

int Random::intInclusive(int lo, int hi) {
    if (lo > hi) std::swap(lo, hi);
    // Widened to 64 bits because the full int range spans 2^32 values.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
    uint32_t offset = span > UINT32_MAX ? raw() : below(static_cast<uint32_t>(span));
    return static_cast<int>(static_cast<int64_t>(lo) + offset);
}

}  // namespace eng
