// How closely the render loop keeps its deadlines at 60 fps, each tick's lateness against the
// ideal grid of deadlines from its first tick, p50 and p99, side by side with a plain sleep_until
// loop at the same interval, and the ratio. Two runs of five seconds each:
// - the manager with one trivial subscriber against an empty plain loop, both at the same time,
//   so that they meet the same load on the machine; the manager's figure includes the hop from
//   the loop's thread into the render queue;
// - the manager with the main renderer drawing the shipped example at 1280x720 against a plain
//   loop on the render thread drawing the same passes raw, one after the other (the GL context
//   is current on one thread at a time). Each tick ends with glFinish, so a tick finishes when
//   its picture is drawn; besides the lateness of its start, the share of ticks that finish
//   inside their interval (before the next deadline) is printed.

#include "platform/gl/GLPlatform.h"
#include "render/loop/RenderManager.h"

#include "ExampleFrame.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr auto runFor = std::chrono::seconds (5);
constexpr auto rate = qv::FrameRate::sixty;

struct Percentiles
{
    std::size_t ticks = 0;
    double p50 = 0.0;
    double p99 = 0.0;
    double max = 0.0;
    // Ticks more than an interval late, after which the grid started again.
    std::size_t restarts = 0;
    // Ticks that ended before the next deadline, when their ends were recorded.
    bool endsRecorded = false;
    std::size_t finishedInInterval = 0;
};

// Lateness of each tick against the grid first + n × interval, in milliseconds. A tick later than
// one interval starts the grid again from itself, as the loop's own schedule does then, so one
// stall of the machine counts once and does not shift every later tick. A loop that catches up
// after a stall instead (a sleep_until loop fires every missed deadline at once) goes back to its
// earlier grid: a tick more than half an interval before the restarted grid starts it again too,
// or every later tick would count as early by the stall. Each tick that finished (its end given)
// before the next deadline counts as finished in its interval.
Percentiles deviations (const std::vector<Clock::time_point>& times, Clock::duration interval,
                        const std::vector<Clock::time_point>& ends = {})
{
    Percentiles result;
    result.ticks = times.size();
    if (times.empty())
        return result;

    result.endsRecorded = ! ends.empty();
    std::vector<double> late;
    late.reserve (times.size());
    auto ideal = times.front();
    for (std::size_t i = 0; i < times.size(); ++i)
    {
        const auto lateness = times[i] - ideal;
        late.push_back (std::abs (Milliseconds (lateness).count()));
        if (lateness > interval || lateness < -interval / 2)
        {
            ideal = times[i];
            ++result.restarts;
        }
        ideal += interval;
        if (i < ends.size() && ends[i] <= ideal)
            ++result.finishedInInterval;
    }
    result.p50 = qv::bench::percentile (late, 0.50);
    result.p99 = qv::bench::percentile (late, 0.99);
    result.max = qv::bench::percentile (late, 1.0);
    return result;
}

class TimeRecorder final : public qv::RenderSubscriber
{
public:
    explicit TimeRecorder (std::size_t expected) { times.reserve (expected); }

    qv::Uuid id() const override { return identity; }
    void render() override { times.push_back (Clock::now()); }

    // Read only after the recorder has left the loop.
    std::vector<Clock::time_point> times;

private:
    qv::Uuid identity = qv::Uuid::random();
};

Percentiles measureRenderManager (Clock::duration interval, std::size_t expected)
{
    qv::setSharedFPS (rate);
    qv::RenderManager manager;
    auto recorder = std::make_shared<TimeRecorder> (expected * 2);
    manager.subscribe (recorder);
    std::this_thread::sleep_for (runFor);
    manager.unsubscribe (*recorder);
    return deviations (recorder->times, interval);
}

Percentiles measurePlainLoop (Clock::duration interval, std::size_t expected)
{
    std::vector<Clock::time_point> times;
    times.reserve (expected * 2);
    const auto start = Clock::now();
    auto deadline = start;
    while (deadline - start < runFor)
    {
        times.push_back (Clock::now());
        deadline += interval;
        std::this_thread::sleep_until (deadline);
    }
    return deviations (times, interval);
}

// Records when each tick reaches it: the first subscriber of a tick records its start, the last
// finishes the tick's GL work and records its end. Render queue.
class TickMark final : public qv::RenderSubscriber
{
public:
    TickMark (std::size_t expected, bool finishesTick) : finishes (finishesTick) { times.reserve (expected); }

    qv::Uuid id() const override { return identity; }
    void render() override
    {
        if (finishes)
            glFinish();
        times.push_back (Clock::now());
    }

    // Read only after the mark has left the loop.
    std::vector<Clock::time_point> times;

private:
    const bool finishes;
    qv::Uuid identity = qv::Uuid::random();
};

// The manager ticking the main renderer on the example, between the two marks.
Percentiles measureRendererOnExample (Clock::duration interval, std::size_t expected)
{
    qv::setSharedFPS (rate);
    qv::bench::EngineExample example (nullptr);
    const auto manager = std::make_shared<qv::RenderManager>();
    const auto start = std::make_shared<TickMark> (expected * 2, false);
    const auto end = std::make_shared<TickMark> (expected * 2, true);
    manager->subscribe (start);
    example.mainRenderer()->start (example.model(), nullptr, manager);
    manager->subscribe (end);
    // From a tick boundary on, every tick passes both marks and the renderer.
    qv::renderQueue().sync ([&] {
        start->times.clear();
        end->times.clear();
    });
    std::this_thread::sleep_for (runFor);
    // The start mark leaves first: the ticks after it, which only the end mark sees, are dropped.
    manager->unsubscribe (*start);
    example.mainRenderer()->stop();
    manager->unsubscribe (*end);
    end->times.resize (std::min (start->times.size(), end->times.size()));
    return deviations (start->times, interval, end->times);
}

// A plain sleep_until loop on the render thread drawing the example's passes raw, each frame
// finished with glFinish, the clock's time advancing by the interval.
Percentiles measureRawExampleLoop (Clock::duration interval, std::size_t expected)
{
    qv::bench::EngineExample example;
    std::vector<Clock::time_point> starts, ends;
    starts.reserve (expected * 2);
    ends.reserve (expected * 2);
    qv::bench::onRenderQueue ([&] {
        qv::bench::RawExample raw (*example.model());
        const auto first = Clock::now();
        auto deadline = first;
        float time = 0.0f;
        while (deadline - first < runFor)
        {
            starts.push_back (Clock::now());
            raw.frame (time);
            glFinish();
            ends.push_back (Clock::now());
            time += static_cast<float> (std::chrono::duration<double> (interval).count());
            deadline += interval;
            std::this_thread::sleep_until (deadline);
        }
    });
    return deviations (starts, interval, ends);
}

void printRow (const char* name, const Percentiles& row)
{
    std::printf ("%-36s %8zu %12.3f %12.3f %12.3f %10zu", name, row.ticks, row.p50, row.p99, row.max, row.restarts);
    if (row.endsRecorded)
        std::printf ("   %5.1f %%", row.ticks > 0 ? 100.0 * static_cast<double> (row.finishedInInterval) / static_cast<double> (row.ticks) : 0.0);
    std::printf ("\n");
}

double ratio (double measured, double baseline)
{
    return baseline > 0.0 ? measured / baseline : 0.0;
}

} // namespace

int main()
{
    const auto interval = qv::tickInterval (rate);
    const auto expected = static_cast<std::size_t> (std::llround (std::chrono::duration<double> (runFor) / interval));

    Percentiles plain;
    std::thread baseline ([&plain, interval, expected] { plain = measurePlainLoop (interval, expected); });
    const auto loop = measureRenderManager (interval, expected);
    baseline.join();

    const auto rawExample = measureRawExampleLoop (interval, expected);
    const auto rendererExample = measureRendererOnExample (interval, expected);

    std::printf ("Tick lateness against the ideal deadline at %.0f fps over %lld s (%zu ticks expected)\n",
                 qv::framesPerSecond (rate), static_cast<long long> (runFor.count()), expected);
    std::printf ("%-36s %8s %12s %12s %12s %10s   %s\n", "", "ticks", "p50 (ms)", "p99 (ms)", "max (ms)", "late ticks",
                 "finished in interval");
    printRow ("plain sleep_until loop", plain);
    printRow ("render manager, trivial subscriber", loop);
    printRow ("plain loop drawing the example raw", rawExample);
    printRow ("render manager, renderer on example", rendererExample);
    std::printf ("\nrender manager / plain loop, trivial subscriber: p50 %.3fx, p99 %.3fx\n", ratio (loop.p50, plain.p50),
                 ratio (loop.p99, plain.p99));
    std::printf ("render manager / plain loop, the example at 1280x720: p50 %.3fx, p99 %.3fx\n",
                 ratio (rendererExample.p50, rawExample.p50), ratio (rendererExample.p99, rawExample.p99));
    qv::bench::printMachine (qv::GLPlatform::shared().renderer().c_str());
    return 0;
}
