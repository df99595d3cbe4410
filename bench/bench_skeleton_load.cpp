// Loading a skeleton far larger than the game's: N bones in a chain, as many
// slots, a quarter as many regions with their attachments, and four
// animations moving a tenth of the bones each. One iteration reads both
// files and builds the skeleton's data. The time per bone must stay flat as
// N grows (the load is linear): the reported complexity says so.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/services/skeleton/SkeletonData.h"
#include "tests/support/LargeSkeleton.h"

namespace {

void BM_SkeletonLoad(benchmark::State& state) {
    const int bones = static_cast<int>(state.range(0));
    large_skeleton::Shape shape{bones, large_skeleton::Shape::Tree::Chain, bones / 4, bones, 4, bones / 10, 2};
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("cradle-bench-skeleton-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string json = (folder / "large.json").string(), atlas = (folder / "large.atlas").string();
    std::ofstream(json) << large_skeleton::json(shape);
    std::ofstream(atlas) << large_skeleton::atlas(shape);
    for (auto _ : state) {
        std::string error;
        auto data = eng::SkeletonData::load(json, atlas, 1, &error);
        if (!data) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(data);
    }
    state.SetComplexityN(bones);
    state.counters["bones"] = bones;
    state.counters["MB"] = static_cast<double>(fs::file_size(json)) / 1e6;
    fs::remove_all(folder);
}
BENCHMARK(BM_SkeletonLoad)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
