// One frame's per-frame update of 10,000 mapped float values, side by side with a plain loop that
// does the same arithmetic (the source read and the range shaping) on arrays. The values are made
// as the product makes them (FloatValue::make, each with its range stage beside it in the value
// pool) and update one by one through their own update, as a scene's inputs run. Both sides run
// on the render thread inside one block per frame, in alternating order, so each frame measures
// both under the same load; the hop onto the render queue that carries the frame is measured on
// its own and sits in no figure. The same is measured for 1,000 values, whose cache lines stay in
// the core's own caches between frames.

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/RenderQueue.h"
#include "project/Project.h"
#include "project/Track.h"
#include "values/FloatValue.h"
#include "values/MinMaxValue.h"

#include "BenchMachine.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The mark's row, and a row small enough that both sides stay in the core's own caches between
// frames, which shows what the values' layout costs beside what their code costs.
constexpr int valueCount = 10000;
constexpr int cachedValueCount = 1000;
constexpr int warmUpFrames = 50;
constexpr int measuredFrames = 1000;

// The level the values follow changes every frame, so every shaping pass runs.
float levelOfFrame (std::int64_t frame)
{
    return 0.25f + 0.5f * static_cast<float> (frame % 64) / 64.0f;
}

float minimumOf (int i) { return 0.1f * static_cast<float> (i % 5); }
float maximumOf (int i) { return 1.0f - 0.05f * static_cast<float> (i % 7); }
float offsetOf (int i) { return 0.01f * static_cast<float> (i % 3); }

struct MappedValues
{
    explicit MappedValues (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            auto value = qv::FloatValue::make (0.0f);
            value->setMap (qv::ParameterSourceData (qv::ParameterSource::audioLow, 0));
            // Spread the ranges so no two passes are the same work.
            value->scale().setMinValue (minimumOf (i));
            value->scale().setMaxValue (maximumOf (i));
            value->scale().setOffset (offsetOf (i));
            values.push_back (std::move (value));
        }
        // Let the settings reach the render side.
        qv::renderQueue().sync ([] {});
        qv::MainQueue::shared().pump();
    }

    // As a scene's inputs run: each value's own update, one after another.
    void updateOneByOne (float level)
    {
        project.setAudioLevels (level, 0.0f);
        for (const auto& value : values)
            value->update (&track, &project);
    }

    qv::Project project;
    qv::Track track;
    std::vector<std::shared_ptr<qv::FloatValue>> values;
};

// The same arithmetic on plain arrays: threshold window, range, offset wrap, store when changed.
// The widths of the window and the range change only with the settings, so they are arrays too.
struct PlainValues
{
    explicit PlainValues (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            minimum.push_back (minimumOf (i));
            rangeWidth.push_back (maximumOf (i) - minimumOf (i));
            offset.push_back (offsetOf (i));
        }
        const auto size = static_cast<std::size_t> (count);
        tresholdMin.assign (size, 0.0f);
        windowWidth.assign (size, 1.0f - 0.0f + 1e-7f);
        output.assign (size, 0.0f);
        rendered.assign (size, 0.0f);
    }

    static float clampUnit (float x) { return x >= 0.0f ? std::min (x, 1.0f) : 0.0f; }

    void update (float raw)
    {
        for (std::size_t i = 0; i < output.size(); ++i)
        {
            const float t = clampUnit ((raw - tresholdMin[i]) / windowWidth[i]);
            const float y = clampUnit (minimum[i] + t * rangeWidth[i]);
            float out = offset[i] + y;
            if (out != 1.0f && ! (out > -1.0f && out < 1.0f))
                out = std::fmod (out, 1.0f);
            if (out != output[i])
                output[i] = out;
            if (out != rendered[i])
                rendered[i] = out;
        }
    }

    std::vector<float> minimum, rangeWidth, offset, tresholdMin, windowWidth, output, rendered;
};

// Wall and thread CPU seconds of one call.
struct Timing
{
    double wall = 0.0;
    double cpu = 0.0;
};

template <class Work>
Timing timed (Work&& work)
{
    const double cpuStart = qv::bench::threadCpuSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    work();
    const auto wallEnd = std::chrono::steady_clock::now();
    return { std::chrono::duration<double> (wallEnd - wallStart).count(), qv::bench::threadCpuSeconds() - cpuStart };
}

using qv::bench::median;

constexpr double microseconds = 1e6;

// Runs the frames for a row of the given length and prints both sides and their ratios.
void measureRows (int count)
{
    MappedValues mapped (count);
    PlainValues plain (count);

    struct Side
    {
        const char* name;
        std::function<void (float)> update;
        std::vector<double> wall, cpu;
    };
    Side sides[] = {
        { "mapped float values", [&] (float level) { mapped.updateOneByOne (level); }, {}, {} },
        { "plain loop, same arithmetic", [&] (float level) { plain.update (level); }, {}, {} },
    };
    constexpr std::size_t sideCount = std::size (sides);
    std::vector<double> frameRatios;

    for (int frame = 0; frame < warmUpFrames + measuredFrames; ++frame)
    {
        const float level = levelOfFrame (frame);
        const auto times = qv::renderQueue().sync ([&]
        {
            // Rotating the order keeps whatever one loop leaves in the caches from favouring the
            // loop after it.
            std::array<Timing, sideCount> result;
            for (std::size_t step = 0; step < sideCount; ++step)
            {
                const auto side = (step + static_cast<std::size_t> (frame)) % sideCount;
                result[side] = timed ([&] { sides[side].update (level); });
            }
            return result;
        });

        // The main side shows the new outputs between frames, as its loop does.
        qv::MainQueue::shared().pump();
        if (frame < warmUpFrames)
            continue;
        for (std::size_t side = 0; side < sideCount; ++side)
        {
            sides[side].wall.push_back (times[side].wall);
            sides[side].cpu.push_back (times[side].cpu);
        }
        frameRatios.push_back (times[0].wall / times[1].wall);
    }

    std::printf ("one frame of %d values on the render thread, median of %d frames:\n", count, measuredFrames);
    for (const auto& side : sides)
        std::printf ("  %-40s %8.1f us wall  %8.1f us thread CPU\n", side.name, median (side.wall) * microseconds,
                     median (side.cpu) * microseconds);
    const auto& values = sides[0];
    const auto& base = sides[1];
    std::printf ("  values / plain: %.2fx on median wall, %.2fx on median CPU, %.2fx median of each frame's ratio%s\n",
                 median (values.wall) / median (base.wall), median (values.cpu) / median (base.cpu), median (frameRatios),
                 count == valueCount ? " (target <= 2x)" : "");
}

} // namespace

int main()
{
    measureRows (valueCount);
    measureRows (cachedValueCount);

    // The hop alone: an empty block run on the render queue and waited for.
    std::vector<double> hops;
    for (int i = 0; i < measuredFrames; ++i)
        hops.push_back (timed ([] { qv::renderQueue().sync ([] {}); }).wall);
    std::printf ("hop onto the render queue and back (median, in none of the figures above): %.1f us\n",
                 median (hops) * microseconds);
    qv::bench::printMachine (nullptr);
    return 0;
}
