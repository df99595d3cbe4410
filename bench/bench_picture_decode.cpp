// Decoding a background as large as the pack's largest (1792 x 1182, RGBA,
// with noise so that it does not pack to nothing): one iteration reads the
// file, checks its chunks and pixel stream, and decodes it to RGBA. The
// check before the decoder (so that a damaged picture's cause goes to the
// log) and the copy into the Image are what "checked" takes beyond "decoder
// only" (SDL_image's decode and conversion to RGBA alone).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <SDL2/SDL_image.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/Image.h"
#include "engine/services/Log.h"

namespace {

std::string largestBackground(const std::filesystem::path& folder) {
    eng::Image image = eng::Image::blank(1792, 1182);
    uint32_t noise = 12345;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            noise = noise * 1103515245u + 12345u;
            const auto n = static_cast<uint8_t>(noise >> 27);
            image.set(x, y, {static_cast<uint8_t>(x / 8 + n), static_cast<uint8_t>(y / 6 + n), 90, 255});
        }
    const std::string path = (folder / "background.png").string();
    image.savePng(path);
    return path;
}

void BM_PictureDecode(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("cradle-bench-picture-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string path = largestBackground(folder);
    const bool checked = state.range(0) == 1;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto _ : state) {
        if (checked) {
            eng::Image image = eng::Image::load(path);
            if (image.empty()) state.SkipWithError("the picture did not decode");
            benchmark::DoNotOptimize(image);
        } else {
            SDL_RWops* memory = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
            SDL_Surface* surface = IMG_LoadPNG_RW(memory);
            SDL_RWclose(memory);
            SDL_Surface* rgba = surface ? SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
            if (!rgba) state.SkipWithError("the picture did not decode");
            SDL_FreeSurface(surface);
            SDL_FreeSurface(rgba);
        }
    }
    state.SetLabel(checked ? "checked (Image::load)" : "decoder only");
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
    fs::remove_all(folder);
}
BENCHMARK(BM_PictureDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
