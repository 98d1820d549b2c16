// What recording costs the render loop: the manager ticking at 30 fps with one subscriber that
// clears a 1280 x 720 frame on the GPU and hands it to the frame read-back, first for a few
// seconds with nothing recording (so nothing is read back) and then for as long while the
// recorder encodes every frame. Each tick's lateness against the ideal grid of deadlines; the
// p99 of both runs and their difference (mark: within 2 ms).

#include "platform/gl/GL.h"
#include "platform/gl/GLPlatform.h"
#include "render/gpu/GPUBufferPool.h"
#include "render/loop/RenderManager.h"
#include "render/output/FrameReadbackOutput.h"
#include "render/output/VideoRecorder.h"
#include "render/output/VideoRecorderSink.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr auto runFor = std::chrono::seconds (4);
constexpr auto rate = qv::FrameRate::thirty;
constexpr int width = 1280;
constexpr int height = 720;
// The first ticks make the GL objects and the encoder's buffers; they are left out of the figures.
constexpr std::size_t warmUpTicks = 5;

struct Lateness
{
    std::size_t ticks = 0;
    double p50 = 0.0;
    double p99 = 0.0;
    double max = 0.0;
};

// Lateness of each tick against first + n × interval in milliseconds; a tick more than an
// interval late starts the grid again from itself, as the loop's own schedule does.
Lateness lateness (const std::vector<Clock::time_point>& times, Clock::duration interval)
{
    Lateness result;
    result.ticks = times.size();
    if (times.empty())
        return result;
    std::vector<double> late;
    late.reserve (times.size());
    auto ideal = times.front();
    for (const auto& time : times)
    {
        const auto behind = time - ideal;
        late.push_back (std::abs (Milliseconds (behind).count()));
        if (behind > interval)
            ideal = time;
        ideal += interval;
    }
    std::sort (late.begin(), late.end());
    const auto at = [&late] (double fraction) { return late[static_cast<std::size_t> (fraction * static_cast<double> (late.size() - 1))]; };
    result.p50 = at (0.50);
    result.p99 = at (0.99);
    result.max = late.back();
    return result;
}

// Clears its frame to a colour that changes every tick, so the encoder has new pictures, and
// hands it to the frame output as the main renderer does with its composite.
class ClearingRenderer final : public qv::RenderSubscriber
{
public:
    ClearingRenderer (std::shared_ptr<qv::FrameReadbackOutput> frameOutput, std::size_t expected)
        : output (std::move (frameOutput))
    {
        times.reserve (expected);
    }

    qv::Uuid id() const override { return identity; }

    void render() override
    {
        times.push_back (Clock::now());
        qv::GLPlatform::shared().makeCurrent();
        if (frame == nullptr)
            frame = pool.allocate (width, height, qv::PixelFormat::rgba8);
        frame->bindForDrawing();
        const auto shade = static_cast<float> (times.size() % 60) / 60.0f;
        glClearColor (shade, 0.5f, 1.0f - shade, 1.0f);
        glClear (GL_COLOR_BUFFER_BIT);
        output->publishFrame (*frame);
    }

    // Read only while the renderer is out of the loop.
    std::vector<Clock::time_point> times;

private:
    qv::Uuid identity = qv::Uuid::random();
    std::shared_ptr<qv::FrameReadbackOutput> output;
    qv::GPUBufferPool pool;
    std::shared_ptr<qv::GPUBuffer> frame;
};

Lateness run (qv::RenderManager& manager, const std::shared_ptr<ClearingRenderer>& renderer, Clock::duration interval)
{
    renderer->times.clear();
    manager.subscribe (renderer);
    std::this_thread::sleep_for (runFor);
    manager.unsubscribe (*renderer);
    const auto& times = renderer->times;
    if (times.size() <= warmUpTicks)
        return lateness (times, interval);
    return lateness ({ times.begin() + static_cast<std::ptrdiff_t> (warmUpTicks), times.end() }, interval);
}

void printRow (const char* name, const Lateness& row)
{
    std::printf ("%-26s %8zu %12.3f %12.3f %12.3f\n", name, row.ticks, row.p50, row.p99, row.max);
}

} // namespace

int main()
{
    std::string pattern = "/tmp/quorvela-recording-bench-XXXXXX";
    if (::mkdtemp (pattern.data()) == nullptr)
    {
        std::perror ("mkdtemp");
        return 1;
    }
    const std::filesystem::path folder (pattern);

    qv::setSharedFPS (rate);
    const auto interval = qv::tickInterval (rate);
    const auto expected = static_cast<std::size_t> (std::llround (std::chrono::duration<double> (runFor) / interval)) * 2;

    auto recorder = std::make_shared<qv::VideoRecorder> (folder);
    auto output = std::make_shared<qv::FrameReadbackOutput> (
        std::vector<std::shared_ptr<qv::FrameSink>> { std::make_shared<qv::VideoRecorderSink> (recorder) });
    auto renderer = std::make_shared<ClearingRenderer> (output, expected);

    int exitCode = 0;
    {
        qv::RenderManager manager;
        const auto idle = run (manager, renderer, interval);

        Lateness recording;
        std::uint64_t dropped = 0;
        if (const auto started = recorder->startRecording (width, height, static_cast<int> (qv::framesPerSecond (rate)),
                                                           qv::RecordQuality::mid, 0);
            ! started)
        {
            std::fprintf (stderr, "The recording did not start: %s\n", started.error().c_str());
            exitCode = 1;
        }
        else
        {
            recording = run (manager, renderer, interval);
            dropped = recorder->droppedFrames();
            const auto stopped = recorder->stopRecording();
            if (! stopped)
            {
                std::fprintf (stderr, "The recording failed: %s\n", stopped.error().c_str());
                exitCode = 1;
            }
        }

        std::printf ("Tick lateness at %.0f fps over %lld s, a %d x %d frame each tick\n", qv::framesPerSecond (rate),
                     static_cast<long long> (runFor.count()), width, height);
        std::printf ("%-26s %8s %12s %12s %12s\n", "", "ticks", "p50 (ms)", "p99 (ms)", "max (ms)");
        printRow ("not recording", idle);
        printRow ("recording", recording);
        std::printf ("\np99 recording - not recording: %+.3f ms (mark: within 2 ms); frames dropped by the encoder: %llu\n",
                     recording.p99 - idle.p99, static_cast<unsigned long long> (dropped));
    }

    std::error_code ignored;
    std::filesystem::remove_all (folder, ignored);
    return exitCode;
}
