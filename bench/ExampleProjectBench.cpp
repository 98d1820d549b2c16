// The shipped example project "VJ Set" at 1280x720, each further frame as qv-render draws it
// (the main renderer's frame, finished with glFinish), side by side with the same passes drawn
// raw: its two generators and the second track's blend. Prints wall time, the render thread's
// CPU time and the GPU time per frame of both with their ratios, the largest difference between
// their pictures and the buffers the engine takes per frame against the passes the raw side draws.

#include "ExampleFrame.h"

#include <cstdio>
#include <memory>

int main (int argc, char** argv)
{
    qv::bench::initialize (argc, argv);
    qv::bench::EngineExample engine;
    std::unique_ptr<qv::bench::RawExample> raw;
    qv::bench::onRenderQueue ([&] { raw = std::make_unique<qv::bench::RawExample> (*engine.model()); });

    const int difference = qv::bench::reportDifference (
        [&] { return qv::bench::largestDifference (engine.frame(), raw->frame()); });

    qv::bench::PairedRun run;
    run.add ([&] { engine.frame(); }, [&] { raw->frame(); },
             { "one further frame of the example at 1280x720 (3 passes)", "", "<= 1.05" });
    run.run();

    const double taken = qv::bench::buffersTakenPerFrame ([&] { engine.frame(); });
    std::printf ("buffers the engine takes per frame: %.0f (raw GL draws 3 passes)\n", taken);
    const auto created = qv::bench::texturesCreatedPerSteadyFrame ([&] { engine.frame(); });
    qv::bench::onRenderQueue ([&] { raw.reset(); });
    return qv::bench::finish (created, difference);
}
