// How closely the render loop keeps its deadlines: the manager ticking at 60 fps with one trivial
// subscriber for five seconds, each render's lateness against the ideal grid of deadlines from its
// first render, side by side with a plain sleep_until loop at the same interval, and the ratio.
// The manager's figure includes the hop from the loop's thread into the render queue. Both run at
// the same time, so that they meet the same load on the machine.

#include "render/loop/RenderManager.h"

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
};

// Lateness of each tick against the grid first + n × interval, in milliseconds. A tick later than
// one interval starts the grid again from itself, as the loop's own schedule does then, so one
// stall of the machine counts once and does not shift every later tick.
Percentiles deviations (const std::vector<Clock::time_point>& times, Clock::duration interval)
{
    Percentiles result;
    result.ticks = times.size();
    if (times.empty())
        return result;

    std::vector<double> late;
    late.reserve (times.size());
    auto ideal = times.front();
    for (const auto& time : times)
    {
        const auto lateness = time - ideal;
        late.push_back (std::abs (Milliseconds (lateness).count()));
        if (lateness > interval)
        {
            ideal = time;
            ++result.restarts;
        }
        ideal += interval;
    }
    std::sort (late.begin(), late.end());
    const auto at = [&late] (double fraction) { return late[static_cast<std::size_t> (fraction * static_cast<double> (late.size() - 1))]; };
    result.p50 = at (0.50);
    result.p99 = at (0.99);
    result.max = late.back();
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

void printRow (const char* name, const Percentiles& row)
{
    std::printf ("%-28s %8zu %12.3f %12.3f %12.3f %10zu\n", name, row.ticks, row.p50, row.p99, row.max, row.restarts);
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

    std::printf ("Tick lateness against the ideal deadline at %.0f fps over %lld s (%zu ticks expected)\n",
                 qv::framesPerSecond (rate), static_cast<long long> (runFor.count()), expected);
    std::printf ("%-28s %8s %12s %12s %12s %10s\n", "", "ticks", "p50 (ms)", "p99 (ms)", "max (ms)", "late ticks");
    printRow ("plain sleep_until loop", plain);
    printRow ("render manager", loop);
    std::printf ("\nrender manager / plain loop: p50 %.3fx, p99 %.3fx\n", ratio (loop.p50, plain.p50), ratio (loop.p99, plain.p99));
    return 0;
}
