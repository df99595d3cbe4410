/*
 * Holds the random number service to its promises: a seed repeats its draws, floats stay below
 * one, integer ranges include both ends, and a shuffle keeps its elements. Each generator gets a
 * fixed seed before it is drawn from, so the statistical checks repeat exactly instead of failing
 * now and then by chance.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <numeric>

#include "engine/services/Random.h"

using eng::Random;

namespace {

// Takes the generator by reference and moves it on by count draws, so a caller must seed again
// before comparing from the start.
std::vector<uint32_t> draws(Random& random, int count) {
    std::vector<uint32_t> values(static_cast<size_t>(count));
    for (auto& value : values) value = random.raw();
    return values;
}

// Pins the generator to the published PCG32 reference output (state 42,
// stream 54), so a port or compiler change cannot alter replayed runs.
TEST(Random, MatchesTheReferenceSequence) {
    Random random;
    random.seed(42);
    EXPECT_EQ(draws(random, 6),
              (std::vector<uint32_t>{0xa15c02b7, 0x7b47f409, 0xba1d3330, 0x83d2f293, 0xbfa4784b, 0xcbed606e}));
}

TEST(Random, SameSeedRepeatsAndOtherSeedsDiffer) {
    Random first, second;
    first.seed(7);
    second.seed(7);
    auto sequence = draws(first, 100);
    EXPECT_EQ(sequence, draws(second, 100));
    // Seeding a generator that has already drawn must restart it completely, not just set up a new
    // one.
    first.seed(7);
    EXPECT_EQ(sequence, draws(first, 100));
    second.seed(8);
    EXPECT_NE(sequence, draws(second, 100));
}

TEST(Random, UniformStaysInTheHalfOpenUnitRange) {
    Random random;
    random.seed(3);
    double sum = 0;
    constexpr int count = 20000;
    for (int i = 0; i < count; ++i) {
        float value = random.uniform();
        ASSERT_GE(value, 0.0f);
        // Dividing the largest 32-bit draw by 2^32 in float arithmetic would round up to exactly
        // 1, which this bound excludes.
        ASSERT_LT(value, 1.0f);
        sum += value;
    }
    // The mean of 20000 uniform draws has a standard error of about 0.002, so 0.01 leaves roughly
    // five of them.
    EXPECT_NEAR(sum / count, 0.5, 0.01);
}

TEST(Random, IntInclusiveHitsBothEndsAndNeverLeavesTheRange) {
    struct Case {
        int lo, hi;
    };
    // The ranges at INT_MIN and INT_MAX catch overflow in the offset arithmetic. The widest range
    // has seven values, so 500 draws missing an end is practically ruled out.
    const Case cases[] = {{0, 0},   {5, 5},           {0, 1},        {1, 4},  {-3, 3},
                          {-10, -5}, {6, 2} /*swapped*/, {INT_MIN, INT_MIN + 2}, {INT_MAX - 3, INT_MAX}};
    Random random;
    random.seed(11);
    for (const Case& c : cases) {
        int low = std::min(c.lo, c.hi), high = std::max(c.lo, c.hi);
        bool sawLow = false, sawHigh = false;
        for (int i = 0; i < 500; ++i) {
            int value = random.intInclusive(c.lo, c.hi);
            ASSERT_GE(value, low) << c.lo << ".." << c.hi;
            ASSERT_LE(value, high) << c.lo << ".." << c.hi;
            sawLow = sawLow || value == low;
            sawHigh = sawHigh || value == high;
        }
        EXPECT_TRUE(sawLow && sawHigh) << c.lo << ".." << c.hi;
    }
}

TEST(Random, IntInclusiveCoversTheFullIntRange) {
    Random random;
    random.seed(5);
    bool sawNegative = false, sawPositive = false;
    for (int i = 0; i < 100; ++i) {
        // This range holds 2^32 values, a count that wraps to 0 in 32 bits and would break a plain
        // remainder.
        int value = random.intInclusive(INT_MIN, INT_MAX);
        sawNegative = sawNegative || value < 0;
        sawPositive = sawPositive || value > 0;
    }
    EXPECT_TRUE(sawNegative && sawPositive);
}

TEST(Random, ShuffleIsAPermutationAndReachesEveryOrder) {
    Random random;
    random.seed(9);
    // With no elements, a loop bound of size - 1 would wrap around, so the smallest sizes are
    // tried on their own.
    std::vector<int> empty, single{4};
    random.shuffle(empty);
    random.shuffle(single);
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(single, std::vector<int>{4});

    std::vector<int> many(50);
    std::iota(many.begin(), many.end(), 0);
    auto shuffled = many;
    random.shuffle(shuffled);
    EXPECT_TRUE(std::is_permutation(shuffled.begin(), shuffled.end(), many.begin()));
    EXPECT_NE(shuffled, many);

    // All six orders of three, in roughly equal share: a biased swap range
    // would miss some (e.g. never leave an element in place) or skew them.
    std::map<std::vector<int>, int> seen;
    for (int i = 0; i < 6000; ++i) {
        // Starts from the same order each time; shuffling the previous result again would even out
        // a bias and hide it.
        std::vector<int> three{0, 1, 2};
        random.shuffle(three);
        ++seen[three];
    }
    ASSERT_EQ(seen.size(), 6u);
    // An order's count has a standard deviation of about 29, so 150 allows about five of them.
    for (const auto& [order, count] : seen) EXPECT_NEAR(count, 1000, 150);
}

TEST(Random, ShuffleRepeatsForTheSameSeed) {
    Random first, second;
    first.seed(21);
    second.seed(21);
    std::vector<std::string> a{"cream", "soap", "towel", "comb", "bottle"}, b = a;
    first.shuffle(a);
    second.shuffle(b);
    EXPECT_EQ(a, b);
}

}  // namespace
