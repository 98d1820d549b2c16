/*
 * Exercises two ways of telling listeners about something: a value that announces its assignments,
 * and a center that delivers posts by name. Registering with either returns a token, and the
 * listener lasts only as long as that token, so the tests keep tokens in locals and reset them to
 * unsubscribe. Several tests reset a token at an awkward moment, from inside a callback or while
 * another thread is posting.
 */
#include "platform/dispatch/NotificationCenter.h"
#include "platform/dispatch/Published.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace qv {
namespace {

TEST (Published, AnnouncesEveryAssignmentToItsSubscribers)
{
    Published<float> value (1.0f);
    std::vector<float> seen;
    auto subscription = value.subscribe ([&] (float v) { seen.push_back (v); });

    value = 0.5f;
    value = 0.5f;
    EXPECT_FALSE (value.setIfChanged (0.5f));
    EXPECT_TRUE (value.setIfChanged (0.25f));

    // Three entries from four calls: the repeated 0.5 is announced again by plain assignment but
    // not by setIfChanged, and subscribing did not announce the initial 1.
    EXPECT_EQ (seen, (std::vector<float> { 0.5f, 0.5f, 0.25f }));
    EXPECT_EQ (value.get(), 0.25f);
}

TEST (Published, ASubscriptionEndsWithItsTokenAlsoDuringAnAnnouncement)
{
    Published<int> value;
    std::vector<std::string> calls;
    // Declared ahead of the first callback, which captures it by reference, but filled after it,
    // so that "first" is called before "second".
    Subscription second;
    auto first = value.subscribe ([&] (int)
    {
        calls.push_back ("first");
        second.reset();
    });
    second = value.subscribe ([&] (int) { calls.push_back ("second"); });

    value = 1;
    EXPECT_EQ (calls, (std::vector<std::string> { "first" }));

    first.reset();
    value = 2;
    EXPECT_EQ (calls.size(), 1u);
}

TEST (NotificationCenter, DeliversByNameInObserverOrderWithTheObject)
{
    NotificationCenter center;
    std::vector<std::string> calls;
    auto a = center.addObserver (notifications::renderSizeChanged, [&] (const std::any&) { calls.push_back ("a"); });
    auto b = center.addObserver (notifications::takeChainScreenshot, [&] (const std::any& object)
    {
        calls.push_back ("b:" + std::any_cast<std::string> (object));
    });
    auto c = center.addObserver (notifications::renderSizeChanged, [&] (const std::any&) { calls.push_back ("c"); });

    center.post (notifications::renderSizeChanged);
    // Wrapped in std::string because a bare literal would sit in the std::any as a const char*,
    // and the any_cast in the observer would throw.
    center.post (notifications::takeChainScreenshot, std::string ("file:///preset.json"));
    center.post ("nobody listens");

    EXPECT_EQ (calls, (std::vector<std::string> { "a", "c", "b:file:///preset.json" }));
}

TEST (NotificationCenter, ARemovedObserverIsNeverCalledAgain)
{
    NotificationCenter center;
    int calls = 0;
    NotificationCenter::Token self;
    self = center.addObserver (notifications::pingMIDIUpdate, [&] (const std::any&)
    {
        ++calls;
        // The observer drops its own token while it is being called, so the center has to cope
        // with a removal in the middle of a delivery.
        self.reset();
    });

    center.post (notifications::pingMIDIUpdate);
    center.post (notifications::pingMIDIUpdate);
    EXPECT_EQ (calls, 1);
}

TEST (NotificationCenter, RemovalWhileAnotherThreadPostsIsSafe)
{
    NotificationCenter center;
    std::atomic<bool> stop { false };
    std::atomic<int> calls { 0 };
    std::thread poster ([&]
    {
        while (! stop)
            center.post (notifications::pingMIDIUpdate);
    });

    for (int i = 0; i < 200; ++i)
    {
        // Each round has its own counter, shared with the closure by value, so a call from an
        // earlier round cannot be mistaken for one of this round.
        auto counter = std::make_shared<std::atomic<int>> (0);
        auto token = center.addObserver (notifications::pingMIDIUpdate, [counter, &calls] (const std::any&)
        {
            ++*counter;
            ++calls;
        });
        std::this_thread::yield();
        token.reset();
        // Read only after reset has returned. A delivery still running in the poster thread could
        // raise the count between this load and the comparison, so reset has to wait for it.
        const int afterRemoval = counter->load();
        std::this_thread::yield();
        EXPECT_EQ (counter->load(), afterRemoval);
    }
    stop = true;
    poster.join();
}

TEST (NotificationCenter, TwoCentersNeverHearEachOther)
{
    NotificationCenter first;
    NotificationCenter second;
    int heard = 0;
    auto token = first.addObserver (notifications::pingMIDIUpdate, [&] (const std::any&) { ++heard; });
    second.post (notifications::pingMIDIUpdate);
    EXPECT_EQ (heard, 0);
}

} // namespace
} // namespace qv
