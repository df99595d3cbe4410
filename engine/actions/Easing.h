#pragma once
// Easing curves: each maps animation progress t in [0, 1] to eased progress.
// Every curve gives exactly 0 at t = 0 and exactly 1 at t = 1 (progress
// outside [0, 1] is clamped to those ends), so an eased action still ends
// on its target; in between, back and elastic curves overshoot (values
// below 0 or above 1).
namespace eng::easing {

float linear(float t);

// t^rate; the Out variant is its mirror (fast start, slow end).
float easeIn(float t, float rate);
float easeOut(float t, float rate);
float easeInOut(float t, float rate);

float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);

// Scaled so the ends meet 0 and 1 without a jump.
float exponentialIn(float t);
float exponentialOut(float t);

// Pulls back a little before moving (In) or overshoots and settles (Out).
float backIn(float t);
float backOut(float t);
float backInOut(float t);

// Springy wobble; `period` is the length of one wobble in units of t.
constexpr float kDefaultElasticPeriod = 0.3f;
float elasticIn(float t, float period = kDefaultElasticPeriod);
float elasticOut(float t, float period = kDefaultElasticPeriod);

// The scroll views' "attenuated" glide to an end: a cubic ease-out,
// 1 - (1 - t)^3. It starts at three times the average speed and comes to
// rest smoothly, the way a flicked list slows down.
float attenuated(float t);

}  // namespace eng::easing
