/*
 * Computes eased progress from plain progress with stateless functions. Each passes its formula to
 * withExactEnds, which answers for the two ends itself, so a formula only runs for values strictly
 * between 0 and 1.
 */
#include "engine/actions/Easing.h"

#include <cmath>
#include <numbers>

namespace eng::easing {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// How far back curves pull behind the start (about 10 %).
constexpr float kBackOvershoot = 1.70158f;
// Exponential curves start from 2^-10 of their range.
constexpr float kExpFloor = 1.0f / 1024.0f;

// Pins the ends exactly, whatever the formula rounds to there; progress
// outside [0, 1] is clamped.
template <class Curve>
float withExactEnds(float t, Curve curve) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    return curve(t);
}

}  // namespace

float linear(float t) {
    return withExactEnds(t, [](float u) { return u; });
}

// A rate of 2 turns 0.5 into 0.25; a rate of 1 changes nothing.
float easeIn(float t, float rate) {
    return withExactEnds(t, [rate](float u) { return std::pow(u, rate); });
}

// The reciprocal exponent undoes easeIn at the same positive rate: with rate 2, 0.25 becomes 0.5.
// A rate of zero would divide by zero, so it gives 1 as soon as progress leaves 0.
float easeOut(float t, float rate) {
    return withExactEnds(t, [rate](float u) { return rate == 0 ? 1.0f : std::pow(u, 1.0f / rate); });
}

// Doubling u splits the curve into halves that meet at 0.5, the second being the first turned
// around. For t = 0.75 and rate 2, u is 1.5 and the result 1 - 0.5 * 0.25 = 0.875.
float easeInOut(float t, float rate) {
    return withExactEnds(t, [rate](float u) {
        u *= 2;
        return u < 1 ? 0.5f * std::pow(u, rate) : 1.0f - 0.5f * std::pow(2 - u, rate);
    });
}

float sineIn(float t) {
    return withExactEnds(t, [](float u) { return 1.0f - std::cos(u * kPi / 2); });
}

float sineOut(float t) {
    return withExactEnds(t, [](float u) { return std::sin(u * kPi / 2); });
}

float sineInOut(float t) {
    return withExactEnds(t, [](float u) { return 0.5f * (1.0f - std::cos(u * kPi)); });
}

float exponentialIn(float t) {
    // The bare power runs from 1/1024 to 1; subtracting the floor and dividing by what remains
    // stretches it to 0 to 1.
    return withExactEnds(t, [](float u) { return (std::exp2(10 * (u - 1)) - kExpFloor) / (1 - kExpFloor); });
}

float exponentialOut(float t) {
    return withExactEnds(t, [](float u) { return (1 - std::exp2(-10 * u)) / (1 - kExpFloor); });
}

// Negative until u passes 1.70158 / 2.70158, about 0.63; at 0.5 it is about -0.088.
float backIn(float t) {
    return withExactEnds(t, [](float u) { return u * u * ((kBackOvershoot + 1) * u - kBackOvershoot); });
}

float backOut(float t) {
    return withExactEnds(t, [](float u) {
        // Shifted to run from -1 to 0, which makes this backIn turned around: 0.5 gives about
        // 1.088.
        u -= 1;
        return u * u * ((kBackOvershoot + 1) * u + kBackOvershoot) + 1;
    });
}

float backInOut(float t) {
    return withExactEnds(t, [](float u) {
        // Each half covers only half the range, so the pull is enlarged to stay noticeable.
        constexpr float s = kBackOvershoot * 1.525f;
        u *= 2;
        if (u < 1) return 0.5f * u * u * ((s + 1) * u - s);
        u -= 2;
        return 0.5f * (u * u * ((s + 1) * u + s) + 2);
    });
}

float elasticIn(float t, float period) {
    // The period is a divisor below, so zero and negative values fall back to the default.
    if (period <= 0) period = kDefaultElasticPeriod;
    return withExactEnds(t, [period](float u) {
        u -= 1;
        // The power makes the swings grow towards the end. The quarter-period shift puts the sine
        // at -1 when u reaches 0, so the curve arrives at 1.
        return -std::exp2(10 * u) * std::sin((u - period / 4) * 2 * kPi / period);
    });
}

float elasticOut(float t, float period) {
    if (period <= 0) period = kDefaultElasticPeriod;
    return withExactEnds(t, [period](float u) {
        // The same shift makes the sine -1 at the start, where the sum is 0; the swings then die
        // away around 1.
        return std::exp2(-10 * u) * std::sin((u - period / 4) * 2 * kPi / period) + 1;
    });
}

float attenuated(float t) {
    return withExactEnds(t, [](float u) {
        float rest = 1 - u;
        return 1 - rest * rest * rest;
    });
}

}  // namespace eng::easing
