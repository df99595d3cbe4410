// The benchmarks' entry point. It picks the headless drivers unless the
// caller chose others, and closes the drawing device before exit: tearing GL
// down from static destructors can run after Mesa's own exit handlers.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/core/Director.h"
#include "engine/render/sdl/RenderDevice.h"
#include "engine/services/Log.h"

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    eng::Log::setEcho(false);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    eng::Director::getInstance()->end();
    eng::RenderDevice::instance().close();
    return 0;
}
