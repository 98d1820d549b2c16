// The Link session: two peers in one process find each other over the loopback interface and
// agree on tempo and beat; the main renderer's clock follows the session.

#include "control/LinkManager.h"

#include "platform/dispatch/MainQueue.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace qv {
namespace {

std::uint64_t hostNow()
{
    return static_cast<std::uint64_t> (
        std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now().time_since_epoch()).count());
}

// Pumps the main queue until the condition holds or a generous time is up.
bool waitFor (const std::function<bool()>& condition)
{
    return MainQueue::shared().pumpUntil (condition, std::chrono::seconds (60));
}

// Sets a tempo on one peer until the other shows the expected one: a tempo set while the two are
// still settling on one session can be lost to the session they settle on, so it is set again
// every half second.
bool tempoReaches (LinkManager& from, LinkManager& to, double set, double expected)
{
    auto lastSet = std::chrono::steady_clock::time_point {};
    return waitFor ([&]
    {
        if (std::abs (to.tempoValue().get() - expected) < 1e-3)
            return true;
        if (const auto now = std::chrono::steady_clock::now(); now - lastSet >= std::chrono::milliseconds (500))
        {
            from.setTempo (set);
            lastSet = now;
        }
        return false;
    });
}

TEST (LinkSession, TwoPeersAgreeOnTempoAndBeat)
{
    const auto first = LinkManager::create();
    const auto second = LinkManager::create();
    first->setEnabled (true);
    second->setEnabled (true);
    ASSERT_TRUE (waitFor ([&] { return first->numPeers() >= 1 && second->numPeers() >= 1; }));

    ASSERT_TRUE (tempoReaches (*first, *second, 133.0, 133.0));
    EXPECT_NEAR (second->tempo(), 133.0, 1e-3);

    const auto at = hostNow();
    // Both timelines align on the shared session; their phase within the quantum agrees.
    const auto a = first->beatAtTime (at, LinkManager::rendererQuantum);
    const auto b = second->beatAtTime (at, LinkManager::rendererQuantum);
    EXPECT_NEAR (std::fmod (a - b + 4.0, 4.0) > 2.0 ? std::fmod (a - b + 4.0, 4.0) - 4.0 : std::fmod (a - b + 4.0, 4.0), 0.0, 0.05);

    // A tempo outside 20 to 300 comes back inside.
    ASSERT_TRUE (tempoReaches (*second, *first, 1000.0, 300.0));
}

TEST (LinkSession, TheEnabledPreferenceDecides)
{
    testing::TemporaryHome home;
    const auto link = LinkManager::create();
    link->applyEnabledPreference();
    EXPECT_FALSE (link->isEnabled().get()) << "off while the preference was never set";
    link->setEnabledPreference (true);
    EXPECT_TRUE (link->isEnabled().get());
    link->setEnabled (false);
    link->applyEnabledPreference();
    EXPECT_TRUE (link->isEnabled().get());
}

TEST (LinkSession, TheBeatRunsAtTheSessionTempo)
{
    const auto link = LinkManager::create();
    link->setTempo (90.0);
    const auto at = hostNow();
    const auto beat = link->beatAtTime (at, 4.0);
    // Two seconds later at 90 BPM: three beats on.
    EXPECT_NEAR (link->beatAtTime (at + 2'000'000'000ull, 4.0) - beat, 3.0, 1e-3);
}

TEST (LinkSession, CallbacksAfterTheManagerIsGoneReachNothing)
{
    auto first = LinkManager::create();
    const auto second = LinkManager::create();
    first->setEnabled (true);
    second->setEnabled (true);
    ASSERT_TRUE (waitFor ([&] { return second->numPeers() >= 1; }));
    second->setTempo (97.0);
    // The first manager goes with its callbacks' main-queue tasks still queued.
    first.reset();
    MainQueue::shared().pump();
    SUCCEED();
}

} // namespace
} // namespace qv
