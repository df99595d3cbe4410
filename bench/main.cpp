// The benchmarks' entry point. It picks the headless drivers unless the
// caller chose others, says which build it times (and warns unless it is a
// Release build without sanitizers), and closes the drawing device before
// exit: tearing GL down from static destructors can run after Mesa's own
// exit handlers.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>

#include "engine/core/BuildInfo.h"
#include "engine/core/Director.h"
#include "engine/render/sdl/RenderDevice.h"
#include "engine/services/Log.h"

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    eng::Log::setEcho(false);
    eng::RenderDevice::install();

    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("cradle_build", eng::buildType());
    if (!eng::isTimingBuild())
        std::cerr << "warning: this is a " << eng::buildType()
                  << " build; only a Release build without sanitizers gives figures worth quoting\n";
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    eng::Director::getInstance()->end();
    eng::RenderDevice::instance().close();
    return 0;
}
