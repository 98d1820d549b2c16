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

TEST (LinkSession, TwoPeersAgreeOnTempoAndBeat)
{
    const auto first = LinkManager::create();
    const auto second = LinkManager::create();
    first->setEnabled (true);
    second->setEnabled (true);
    ASSERT_TRUE (waitFor ([&] { return first->numPeers() >= 1 && second->numPeers() >= 1; }));

    first->setTempo (133.0);
    ASSERT_TRUE (waitFor ([&] { return std::abs (second->tempoValue().get() - 133.0) < 1e-3; }));
    EXPECT_NEAR (second->tempo(), 133.0, 1e-3);

    const auto at = hostNow();
    // Both timelines align on the shared session; their phase within the quantum agrees.
    const auto a = first->beatAtTime (at, LinkManager::rendererQuantum);
    const auto b = second->beatAtTime (at, LinkManager::rendererQuantum);
    EXPECT_NEAR (std::fmod (a - b + 4.0, 4.0) > 2.0 ? std::fmod (a - b + 4.0, 4.0) - 4.0 : std::fmod (a - b + 4.0, 4.0), 0.0, 0.05);

    // A tempo outside 20 to 300 comes back inside.
    second->setTempo (1000.0);
    ASSERT_TRUE (waitFor ([&] { return std::abs (first->tempoValue().get() - 300.0) < 1e-3; }));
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
