// What recording costs the render loop: the manager ticking at 60 fps with one subscriber that
// renders a moving, detailed ISF generator (the shipped example project's "Rings") at 1280 x 720
// and hands it to the frame read-back, first for 30 s with nothing recording (so nothing is read
// back) and then for as long while the recorder encodes every frame. For each run: the lateness of
// each tick's start against the ideal grid of deadlines, each tick's duration from start to end,
// and the ticks the loop lost (deadlines that passed with no tick). Mark: the p99 lateness while
// recording within 2 ms of not recording, and no lost tick.

#include "platform/coding/Json.h"
#include "platform/dispatch/RenderQueue.h"
#include "platform/gl/GL.h"
#include "platform/gl/GLPlatform.h"
#include "render/gpu/ISFRenderKit.h"
#include "render/isf/ISFScene.h"
#include "render/loop/RenderManager.h"
#include "render/output/FrameReadbackOutput.h"
#include "render/output/VideoRecorder.h"
#include "render/output/VideoRecorderSink.h"

#include "BenchMachine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr auto runFor = std::chrono::seconds (30);
constexpr auto rate = qv::FrameRate::sixty;
constexpr int width = 1280;
constexpr int height = 720;
// The first ticks build the program and make the GL objects and the encoder's buffers; they are
// left out of the figures.
constexpr std::size_t warmUpTicks = 30;
constexpr const char* generatorTitle = "Rings";

// One tick of the subscriber: when it started and when it was done.
struct Tick
{
    Clock::time_point start;
    Clock::time_point end;
    // The render thread's CPU time over the tick.
    double cpuSeconds = 0.0;
};

struct Figures
{
    std::size_t ticks = 0;
    double lateP50 = 0.0;
    double lateP99 = 0.0;
    double lateMax = 0.0;
    double durationP50 = 0.0;
    double durationP99 = 0.0;
    double durationMax = 0.0;
    double cpuP50 = 0.0;
    double cpuP99 = 0.0;
    // Deadlines that passed with no tick started for them.
    std::size_t lost = 0;
    // Ticks that took longer than an interval.
    std::size_t overran = 0;
};

using qv::bench::percentile;

// Each tick's start against its deadline, with the deadlines laid as the loop lays them: each an
// interval after the one before, except that a tick ending more than an interval past the next
// deadline starts the schedule again from its end, losing the deadlines it passed.
Figures figuresOf (const std::vector<Tick>& ticks, Clock::duration interval)
{
    Figures result;
    result.ticks = ticks.size();
    if (ticks.empty())
        return result;
    std::vector<double> late, durations, cpu;
    late.reserve (ticks.size());
    durations.reserve (ticks.size());
    cpu.reserve (ticks.size());
    auto deadline = ticks.front().start;
    for (const auto& tick : ticks)
    {
        late.push_back (std::max (0.0, Milliseconds (tick.start - deadline).count()));
        const auto duration = tick.end - tick.start;
        durations.push_back (Milliseconds (duration).count());
        cpu.push_back (tick.cpuSeconds * 1000.0);
        if (duration > interval)
            ++result.overran;

        const auto next = deadline + interval;
        if (tick.end - next > interval)
        {
            result.lost += static_cast<std::size_t> ((tick.end - next) / interval);
            deadline = tick.end;
        }
        else
            deadline = next;
    }
    result.lateP50 = percentile (late, 0.50);
    result.lateP99 = percentile (late, 0.99);
    result.lateMax = percentile (late, 1.0);
    result.durationP50 = percentile (durations, 0.50);
    result.durationP99 = percentile (durations, 0.99);
    result.durationMax = percentile (durations, 1.0);
    result.cpuP50 = percentile (cpu, 0.50);
    result.cpuP99 = percentile (cpu, 0.99);
    return result;
}

// The fragment shader of the example project's generator of that title.
std::optional<std::string> shippedGenerator (const std::filesystem::path& project, std::string_view title)
{
    std::ifstream file (project);
    if (! file)
        return std::nullopt;
    const auto json = qv::Json::parse (file, nullptr, false);
    std::optional<std::string> found;
    const auto search = [&] (const auto& self, const qv::Json& node) -> void {
        if (found)
            return;
        if (node.is_object())
        {
            const auto named = node.find ("title");
            const auto source = node.find ("rawFragmentSource");
            if (named != node.end() && source != node.end() && named->is_string() && source->is_string()
                && named->template get<std::string>() == title)
            {
                found = source->template get<std::string>();
                return;
            }
        }
        if (node.is_structured())
            for (const auto& child : node)
                self (self, child);
    };
    search (search, json);
    return found;
}

// Renders the generator each tick at the tick's time and hands the frame to the frame output, as
// the main renderer does with its composite, beginning each frame on the output as it does.
class GeneratorRenderer final : public qv::RenderSubscriber
{
public:
    GeneratorRenderer (std::shared_ptr<qv::FrameReadbackOutput> frameOutput, std::string fragmentShader, std::size_t expected)
        : output (std::move (frameOutput)), source (std::move (fragmentShader))
    {
        ticks.reserve (expected);
    }

    qv::Uuid id() const override { return identity; }

    void render() override
    {
        const auto start = Clock::now();
        const double cpuStart = qv::bench::threadCpuSeconds();
        qv::GLPlatform::shared().makeCurrent();
        // As the main renderer starts a frame: the last frame's composite is read back first.
        output->beginFrame();
        if (scene == nullptr)
        {
            scene = std::make_unique<qv::ISFScene> (kit);
            if (const auto loaded = scene->useSource (source, std::nullopt, std::filesystem::temp_directory_path()); ! loaded)
                failed = true;
            began = start;
        }
        const double time = std::chrono::duration<double> (start - began).count();
        if (const auto frame = scene->allocAndRenderToBuffer (width, height, time); frame != nullptr)
            output->publishFrame (frame);
        else
            failed = true;
        ticks.push_back ({ start, Clock::now(), qv::bench::threadCpuSeconds() - cpuStart });
    }

    // Read only while the renderer is out of the loop.
    std::vector<Tick> ticks;
    bool failed = false;

private:
    qv::Uuid identity = qv::Uuid::random();
    std::shared_ptr<qv::FrameReadbackOutput> output;
    std::string source;
    qv::ISFRenderKit kit;
    std::unique_ptr<qv::ISFScene> scene;
    Clock::time_point began;
};

Figures run (qv::RenderManager& manager, const std::shared_ptr<GeneratorRenderer>& renderer, Clock::duration interval)
{
    renderer->ticks.clear();
    manager.subscribe (renderer);
    std::this_thread::sleep_for (runFor);
    manager.unsubscribe (*renderer);
    const auto& ticks = renderer->ticks;
    if (ticks.size() <= warmUpTicks)
        return figuresOf (ticks, interval);
    return figuresOf ({ ticks.begin() + static_cast<std::ptrdiff_t> (warmUpTicks), ticks.end() }, interval);
}

void printRow (const char* name, const Figures& row)
{
    std::printf ("%-15s %6zu %9.3f %9.3f %9.3f   %9.3f %9.3f %9.3f   %9.3f %9.3f   %5zu %8zu\n", name, row.ticks,
                 row.lateP50, row.lateP99, row.lateMax, row.durationP50, row.durationP99, row.durationMax, row.cpuP50,
                 row.cpuP99, row.lost, row.overran);
}

} // namespace

int main()
{
    const auto generator = shippedGenerator (QV_EXAMPLE_PROJECT, generatorTitle);
    if (! generator)
    {
        std::fprintf (stderr, "The example project has no generator \"%s\": %s\n", generatorTitle, QV_EXAMPLE_PROJECT);
        return 1;
    }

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
    auto renderer = std::make_shared<GeneratorRenderer> (output, *generator, expected);

    int exitCode = 0;
    {
        qv::RenderManager manager;
        const auto idle = run (manager, renderer, interval);

        Figures recording;
        std::uint64_t dropped = 0, written = 0;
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
            written = recorder->writtenFrames();
            const auto stopped = recorder->stopRecording();
            if (! stopped)
            {
                std::fprintf (stderr, "The recording failed: %s\n", stopped.error().c_str());
                exitCode = 1;
            }
        }
        if (renderer->failed)
        {
            std::fprintf (stderr, "The generator did not render\n");
            exitCode = 1;
        }

        std::printf ("Ticks at %.0f fps for %lld s per run, the \"%s\" generator rendered at %d x %d each tick\n",
                     qv::framesPerSecond (rate), static_cast<long long> (runFor.count()), generatorTitle, width, height);
        std::printf ("%-15s %6s %29s   %29s   %19s   %5s %8s\n", "", "ticks", "start lateness p50/p99/max ms",
                     "duration p50/p99/max ms", "thread CPU p50/p99", "lost", "overran");
        printRow ("not recording", idle);
        printRow ("recording", recording);
        std::printf ("\np99 lateness recording - not recording: %+.3f ms (mark: within 2 ms); lost ticks while recording: %zu "
                     "(mark: none)\np50 duration recording / not recording: %.2fx\n",
                     recording.lateP99 - idle.lateP99, recording.lost,
                     idle.durationP50 > 0.0 ? recording.durationP50 / idle.durationP50 : 0.0);
        std::printf ("frames written by the encoder before it stopped: %llu; dropped by it: %llu\n",
                     static_cast<unsigned long long> (written), static_cast<unsigned long long> (dropped));
        qv::bench::printMachine (qv::GLPlatform::shared().renderer().c_str());
    }

    std::error_code ignored;
    std::filesystem::remove_all (folder, ignored);
    return exitCode;
}
