/*
 * Exercises RenderManager against a real render queue and a live loop: who renders and in what
 * order, when the loop starts and stops, which rate it takes, and how it copes with failures,
 * teardown and racing threads. Subscribers write into the fixture's shared log from the render
 * queue, so the tests read and clear that log through onRenderQueue or waitOnRenderQueue, between
 * ticks. Tests usually subscribe, wait for enough entries, copy the log and compare the copy.
 * Checks that rendering has ended compare two counts taken some time apart.
 */
#include "render/loop/RenderManager.h"

#include "LoopTestSupport.h"
#include "platform/dispatch/RenderQueue.h"
#include "render/gpu/GPUBufferPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qv::test {

namespace {

// Every manager test ticks fast and leaves the process-wide rate as it found it.
class RenderManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { setSharedFPS (FrameRate::hundredTwenty); }
    void TearDown() override { setSharedFPS (savedRate); }

    // The subscribers made here share the fixture's log, so entries from different ones interleave
    // in render order. Passing an id makes a second object that the manager cannot tell from the
    // first.
    std::shared_ptr<LoggingSubscriber> subscriber (std::string name, Uuid id = Uuid::random())
    {
        return std::make_shared<LoggingSubscriber> (std::move (name), log, id);
    }

    // Empties the log between two ticks, then waits for the given number of entries: the log then
    // holds whole ticks only.
    RenderLog nextEntries (std::size_t count)
    {
        onRenderQueue ([this] { log->clear(); });
        // The count is a minimum: ticks go on between the wait and the copy, so the result may be
        // longer. A timeout records a failure and still returns whatever was logged.
        EXPECT_TRUE (waitOnRenderQueue ([this, count] { return log->size() >= count; }));
        return onRenderQueue ([this] { return *log; });
    }

    // The log split into ticks, each starting with the marker's entry.
    std::vector<RenderLog> nextTicks (std::size_t ticks)
    {
        // Four entries per tick fits a marker and three subscribers. With fewer subscribers the
        // same count spans more ticks: marker plus two and a request for 2 waits for 8 entries, so
        // three whole ticks of 3, of which two remain after the last is dropped.
        const auto entries = nextEntries (ticks * 4);
        std::vector<RenderLog> split;
        for (const auto& entry : entries)
        {
            // The marker opens a new tick and is not stored itself, so the expected logs leave it
            // out. Entries ahead of the first marker are skipped.
            if (entry == "tick")
                split.emplace_back();
            else if (! split.empty())
                split.back().push_back (entry);
        }
        // The last tick may be cut short by the read.
        if (! split.empty())
            split.pop_back();
        return split;
    }

    std::size_t renderCount() { return onRenderQueue ([this] { return log->size(); }); }

    // Declared before the manager and therefore destroyed after it, so the fixture's log outlives
    // a loop that is still running when a test ends.
    std::shared_ptr<RenderLog> log = std::make_shared<RenderLog>();
    RenderManager manager;

private:
    // Initialised while the fixture is constructed, which comes before SetUp, so it holds the rate
    // from before the test changed it.
    FrameRate savedRate = sharedFPS();
};

} // namespace

TEST_F (RenderManagerTest, RendersInSubscriptionOrderAndOneSubscribedAgainLast)
{
    const auto marker = subscriber ("tick");
    const auto a = subscriber ("a");
    const auto b = subscriber ("b");
    const auto c = subscriber ("c");
    for (const auto& each : { marker, a, b, c })
        manager.subscribe (each);

    for (const auto& tick : nextTicks (3))
        EXPECT_EQ (tick, (RenderLog { "a", "b", "c" }));

    // Leaving and coming back moves a to the end of the order, while the marker stays first and
    // keeps the split into ticks valid.
    manager.unsubscribe (*a);
    manager.subscribe (a);
    for (const auto& tick : nextTicks (3))
        EXPECT_EQ (tick, (RenderLog { "b", "c", "a" }));
}

TEST_F (RenderManagerTest, KeepsOneEntryPerIdAndDoesNotRestartForADuplicate)
{
    struct Case
    {
        const char* what;
        bool sameObject;
    };
    for (const auto& each : { Case { "the same object again", true }, Case { "another object with the id", false } })
    {
        SCOPED_TRACE (each.what);
        // A manager of its own for each case makes loopsStarted count from zero again.
        RenderManager local;
        const auto marker = subscriber ("tick");
        const auto first = subscriber ("first");
        // In the second case the object has another name but the same id, so if it were taken in
        // or replaced the first, "second" would show up in the log.
        const auto second = each.sameObject ? first : subscriber ("second", first->id());
        local.subscribe (marker);
        local.subscribe (first);
        local.subscribe (second);

        onRenderQueue ([this] { log->clear(); });
        ASSERT_TRUE (waitOnRenderQueue ([this] { return log->size() >= 8; }));
        const auto entries = onRenderQueue ([this] { return *log; });
        // Two entries per tick put the marker at even positions. A duplicate that rendered would
        // break the pattern: after "tick", "first" a third entry would sit at index 2, where
        // "tick" is expected. The bound also skips an unpaired last entry.
        for (std::size_t i = 0; i + 1 < entries.size(); i += 2)
        {
            EXPECT_EQ (entries[i], "tick");
            EXPECT_EQ (entries[i + 1], "first");
        }
        EXPECT_EQ (local.status().loopsStarted, 1u);
    }
}

TEST_F (RenderManagerTest, UnsubscribeRemovesByIdAndAnAbsentIdChangesNothing)
{
    const auto marker = subscriber ("tick");
    const auto kept = subscriber ("kept");
    const auto leaving = subscriber ("leaving");
    for (const auto& each : { marker, kept, leaving })
        manager.subscribe (each);

    // The temporary gets a random id that matches no entry, and because others are still
    // subscribed the loop keeps running.
    manager.unsubscribe (*subscriber ("stranger"));
    for (const auto& tick : nextTicks (2))
        EXPECT_EQ (tick, (RenderLog { "kept", "leaving" }));
    EXPECT_EQ (manager.status().loopsStarted, 1u);
    EXPECT_FALSE (manager.isStopped());

    // Another object carrying the id removes the entry: subscribers are told apart by id only.
    manager.unsubscribe (*subscriber ("twin", leaving->id()));
    for (const auto& tick : nextTicks (2))
        EXPECT_EQ (tick, (RenderLog { "kept" }));
    EXPECT_EQ (manager.status().loopsStarted, 1u);
}

TEST_F (RenderManagerTest, TheFirstSubscriberStartsTheLoopAndTheLastStopsIt)
{
    EXPECT_TRUE (manager.isStopped());
    EXPECT_EQ (manager.status().loopsStarted, 0u);
    EXPECT_FALSE (manager.status().rate.has_value());

    const auto first = subscriber ("first");
    const auto second = subscriber ("second");
    manager.subscribe (first);
    const auto running = manager.status();
    EXPECT_FALSE (running.isStopped);
    EXPECT_EQ (running.rate, FrameRate::hundredTwenty);
    EXPECT_TRUE (waitOnRenderQueue ([this] { return ! log->empty(); }));

    manager.subscribe (second);
    manager.unsubscribe (*first);
    EXPECT_FALSE (manager.isStopped());
    EXPECT_EQ (manager.status().loopsStarted, 1u);

    manager.unsubscribe (*second);
    EXPECT_TRUE (manager.isStopped());
    // The count is taken after the drain and compared 60 ms later. At 120 ticks a second a loop
    // still running would have added about seven entries by then.
    drainRenderQueue();
    const auto afterStop = renderCount();
    std::this_thread::sleep_for (std::chrono::milliseconds (60));
    EXPECT_EQ (renderCount(), afterStop);
}

TEST_F (RenderManagerTest, TheRateIsReadWhenALoopStarts)
{
    setSharedFPS (FrameRate::sixty);
    const auto only = subscriber ("only");
    manager.subscribe (only);
    EXPECT_EQ (manager.status().rate, FrameRate::sixty);

    setSharedFPS (FrameRate::twentyfour);
    // A running loop keeps the rate it started with. Neither the changed shared rate nor one more
    // subscriber makes it read the rate again; the restart below does, and counts as a second
    // start.
    EXPECT_EQ (manager.status().rate, FrameRate::sixty);
    const auto another = subscriber ("another");
    manager.subscribe (another);
    EXPECT_EQ (manager.status().rate, FrameRate::sixty);

    manager.restart();
    auto status = manager.status();
    EXPECT_EQ (status.rate, FrameRate::twentyfour);
    EXPECT_EQ (status.loopsStarted, 2u);
    EXPECT_FALSE (nextEntries (2).empty());

    // A loop that stopped with its last subscriber takes the new rate at its next start.
    manager.unsubscribe (*only);
    manager.unsubscribe (*another);
    EXPECT_TRUE (manager.isStopped());
    setSharedFPS (FrameRate::thirty);
    manager.subscribe (only);
    status = manager.status();
    EXPECT_EQ (status.rate, FrameRate::thirty);
    EXPECT_EQ (status.loopsStarted, 3u);
}

TEST_F (RenderManagerTest, StartKeepsARunningLoopAndRestartWithNobodyKeepsALoopUntilTheNextUnsubscribe)
{
    // With nobody subscribed a restart still starts a loop, and it counts as the first one.
    manager.restart();
    EXPECT_FALSE (manager.isStopped());
    EXPECT_EQ (manager.status().loopsStarted, 1u);

    manager.start();
    EXPECT_EQ (manager.status().loopsStarted, 1u);

    // An unsubscribe that finds no such id still stops the loop when no subscribers are left,
    // unlike the one for an absent id while others remain.
    manager.unsubscribe (*subscriber ("never subscribed"));
    EXPECT_TRUE (manager.isStopped());

    manager.start();
    EXPECT_FALSE (manager.isStopped());
    manager.unsubscribe (*subscriber ("never subscribed"));
    EXPECT_TRUE (manager.isStopped());
}

TEST_F (RenderManagerTest, TicksRunOnTheRenderQueueInsideTheLoop)
{
    // Shared with the closure, so the vector lives as long as either needs it. It is filled and
    // read on the render queue.
    auto onQueue = std::make_shared<std::vector<bool>>();
    const auto probe = subscriber ("probe");
    probe->onRender = [onQueue] { onQueue->push_back (renderQueue().isCurrent()); };
    manager.subscribe (probe);
    ASSERT_TRUE (waitOnRenderQueue ([onQueue] { return onQueue->size() >= 3; }));
    manager.unsubscribe (*probe);
    for (const bool each : onRenderQueue ([onQueue] { return *onQueue; }))
        EXPECT_TRUE (each);
}

// Each tick's due time beside the steady clock's reading when the subscriber rendered it.
class TickTimeSubscriber final : public RenderSubscriber
{
public:
    Uuid id() const override { return identity; }
    // Since this type overrides renderTick, a call to plain render means the tick was not passed
    // on, and that fails the test.
    void render() override { ADD_FAILURE() << "the loop renders with its tick"; }
    void renderTick (const RenderTick& tick) override
    {
        dues.push_back (tick.dueSeconds);
        // Converted to seconds since the steady clock's epoch, as a double, so that it can be set
        // directly against dueSeconds.
        renderedAt.push_back (std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count());
    }

    std::vector<double> dues;
    std::vector<double> renderedAt;

private:
    Uuid identity = Uuid::random();
};

TEST_F (RenderManagerTest, EachTickCarriesTheMomentItWasDueOnTheLoopsSchedule)
{
    const auto probe = std::make_shared<TickTimeSubscriber>();
    manager.subscribe (probe);
    ASSERT_TRUE (waitOnRenderQueue ([probe] { return probe->dues.size() >= 6; }));
    manager.unsubscribe (*probe);
    // Both vectors are copied in one visit to the queue, so no tick can fall between the copies
    // and their lengths agree.
    const auto [dues, renderedAt] = onRenderQueue ([probe] { return std::pair (probe->dues, probe->renderedAt); });

    // Matches the rate set in SetUp, about 8.33 ms. The microsecond taken off in the spacing check
    // allows for rounding in the doubles.
    const double interval = 1.0 / 120.0;
    for (std::size_t tick = 0; tick < dues.size(); ++tick)
    {
        SCOPED_TRACE (tick);
        EXPECT_LE (dues[tick], renderedAt[tick]) << "a tick renders once it is due, never before";
        EXPECT_LT (renderedAt[tick] - dues[tick], 5.0);
        // One interval apart on schedule; further apart only after a tick that overran.
        if (tick > 0)
            EXPECT_GE (dues[tick] - dues[tick - 1], interval - 1e-6);
    }
}

TEST_F (RenderManagerTest, DestroyingARunningManagerStopsItAndLetsGoOfItsSubscribers)
{
    auto local = std::make_unique<RenderManager>();
    auto held = subscriber ("held");
    const std::weak_ptr<LoggingSubscriber> watched = held;
    // Moving the pointer in leaves the test with just the weak one, so watched can expire as soon
    // as the manager lets go.
    local->subscribe (std::move (held));
    ASSERT_TRUE (waitOnRenderQueue ([this] { return ! log->empty(); }));

    local.reset();
    // Checked straight after the reset: the subscriber must be gone by the time the destructor
    // returns.
    EXPECT_TRUE (watched.expired());
    drainRenderQueue();
    const auto afterTeardown = renderCount();
    std::this_thread::sleep_for (std::chrono::milliseconds (60));
    EXPECT_EQ (renderCount(), afterTeardown);
}

TEST_F (RenderManagerTest, ManyStartsAndStopsFromOtherThreadsWhileTicking)
{
    const auto toggled = subscriber ("toggled");
    runOrAbortOnHang ("subscribing and unsubscribing while ticking", [this, &toggled]
    {
        // Each unsubscribe stops the loop on the render queue, mostly while the loop's thread has
        // just sent its first tick there and waits for it.
        for (int cycle = 0; cycle < 300; ++cycle)
        {
            manager.subscribe (toggled);
            if (cycle % 20 == 0)
            {
                // The log is not cleared in this test, so the wait holds things up until the first
                // entry exists; later waits return at once.
                EXPECT_TRUE (waitOnRenderQueue ([this] { return ! log->empty(); }));
            }
            manager.unsubscribe (*toggled);
            EXPECT_TRUE (manager.isStopped());
        }
    });

    // Restarts from a second thread race the subscription changes on the render queue.
    const auto steady = subscriber ("steady");
    runOrAbortOnHang ("restarting while subscriptions change", [this, &toggled, &steady]
    {
        std::thread restarter ([this]
        {
            for (int restart = 0; restart < 300; ++restart)
            {
                manager.restart();
                std::this_thread::yield();
            }
        });
        for (int cycle = 0; cycle < 300; ++cycle)
        {
            // The two patterns drift apart so that subscribers are sometimes left over. Cycle 0
            // adds toggled and removes steady, leaving toggled; cycle 1 adds steady and removes
            // toggled; cycle 2 adds and removes toggled while steady stays.
            manager.subscribe (cycle % 2 == 0 ? toggled : steady);
            manager.unsubscribe (cycle % 3 == 0 ? *steady : *toggled);
        }
        // Joined before the work returns, because destroying a thread that is still joinable ends
        // the process.
        restarter.join();
    });

    // The last cycle, 299, adds steady and removes toggled, so steady is still subscribed here and
    // its removal has to stop the loop.
    manager.unsubscribe (*toggled);
    manager.unsubscribe (*steady);
    EXPECT_TRUE (manager.isStopped());
    EXPECT_GT (renderCount(), 0u);
}

TEST_F (RenderManagerTest, ASubscriberMayChangeTheSubscriptionsFromItsRender)
{
    // One that subscribes another: the newcomer renders from the next tick on.
    const auto child = subscriber ("child");
    const auto spawner = subscriber ("spawner");
    // Runs on each render of the spawner, but after the first the child's id is already present,
    // so the child appears once per tick.
    spawner->onRender = [this, child] { manager.subscribe (child); };
    manager.subscribe (spawner);
    ASSERT_TRUE (waitOnRenderQueue ([this] { return log->size() >= 5; }));
    const auto entries = onRenderQueue ([this] { return *log; });
    // Tick one logs the spawner alone, ticks two and three log both: 1 + 2 + 2 makes the five
    // entries.
    EXPECT_EQ ((RenderLog (entries.begin(), entries.begin() + 5)), (RenderLog { "spawner", "spawner", "child", "spawner", "child" }));
    // The spawner goes first; if the child went first, another render of the spawner could
    // subscribe it again.
    manager.unsubscribe (*spawner);
    manager.unsubscribe (*child);

    // The last one leaving from its own render stops the loop whose tick it runs in.
    auto renders = std::make_shared<int> (0);
    const auto leaving = subscriber ("leaving");
    // The closure is stored in the subscriber itself, so a strong pointer here would form a cycle
    // and keep the object alive for good.
    leaving->onRender = [this, renders, weak = std::weak_ptr<LoggingSubscriber> (leaving)]
    {
        const auto self = weak.lock();
        if (++*renders == 3 && self)
            manager.unsubscribe (*self);
    };
    runOrAbortOnHang ("unsubscribing from a render", [this, &leaving]
    {
        manager.subscribe (leaving);
        EXPECT_TRUE (waitOnRenderQueue ([this] { return manager.isStopped(); }));
    });
    std::this_thread::sleep_for (std::chrono::milliseconds (60));
    // A fourth render after the stop would have raised the count to 4.
    EXPECT_EQ (onRenderQueue ([renders] { return *renders; }), 3);
}

TEST_F (RenderManagerTest, AFailingSubscriberIsReportedOnceAndTheOthersStillRender)
{
    const auto failing = subscriber ("failing");
    // The name is logged before this step throws, so a failing render still leaves its entry and
    // can be counted.
    failing->onRender = [] { throw std::runtime_error ("no frame today"); };
    const auto after = subscriber ("after");

    ::testing::internal::CaptureStderr();
    manager.subscribe (failing);
    manager.subscribe (after);
    const auto entries = nextEntries (10);
    manager.unsubscribe (*failing);
    manager.unsubscribe (*after);
    const auto output = ::testing::internal::GetCapturedStderr();

    // nextEntries clears the log once both are subscribed, which drops any tick the failing one
    // rendered alone. What remains is whole ticks, so the two counts must match.
    EXPECT_EQ (std::count (entries.begin(), entries.end(), "after"), std::count (entries.begin(), entries.end(), "failing"));
    const std::string line = "Render loop: a subscriber's frame failed: no frame today\n";
    const auto first = output.find (line);
    ASSERT_NE (first, std::string::npos) << output;
    // Ten entries mean at least five failed renders, yet the line must not occur a second time.
    EXPECT_EQ (output.find (line, first + 1), std::string::npos) << output;
}

TEST_F (RenderManagerTest, EndsTheBufferPoolFrameOnceAfterEachTicksSubscribers)
{
    // A texture let go in the first tick waits out the pool's frames: the tick whose end makes it
    // the 61st frame releases it. Each tick records the releases it saw while rendering.
    auto released = std::make_shared<std::vector<std::uint64_t>>();
    const auto probe = subscriber ("probe");
    probe->onRender = [released]
    {
        auto& pool = GPUBufferPool::shared();
        // The log of releases is empty in the first tick alone, so one texture is allocated, and
        // the unused result lets it go at once.
        if (released->empty())
            pool.allocate (13, 7, PixelFormat::rgba8);
        released->push_back (pool.counters().texturesReleased);
    };
    const auto framesKept = GPUBufferPoolLimits {}.framesKeptUnused;
    manager.subscribe (probe);
    // Over sixty ticks: far more than one tick's wait on a loaded machine.
    ASSERT_TRUE (waitOnRenderQueue ([released, framesKept] { return released->size() >= framesKept + 3; }, std::chrono::seconds (60)));
    manager.unsubscribe (*probe);

    const auto seen = onRenderQueue ([released] { return *released; });
    // The pool is shared by the process and its counter may not start at zero, so the checks look
    // at the increase over the first tick's reading.
    const auto before = seen.front();
    EXPECT_EQ (seen[framesKept], before) << "tick " << framesKept + 1 << " renders before its frame ends";
    // With 60 frames kept, seen[60] is read during tick 61, before that frame ends, and seen[61]
    // during tick 62 is the first to show the release. seen[62] shows that it happened once.
    EXPECT_EQ (seen[framesKept + 1], before + 1);
    EXPECT_EQ (seen[framesKept + 2], before + 1);
}

TEST_F (RenderManagerTest, RefusesANullSubscriber)
{
    EXPECT_THROW (manager.subscribe (nullptr), std::invalid_argument);
    // The refusal must come without starting a loop.
    EXPECT_TRUE (manager.isStopped());
}

} // namespace qv::test
