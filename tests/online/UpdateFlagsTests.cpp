/*
 * Checks how an update offer and a lock are derived from the service's global data, and that the
 * manager derives them again on assignment. updateFlagsFor is tested as a plain function over a
 * table, with versions chosen around the running one. UpdateManager is then driven only through
 * updateData: assigning it must replace the flags without a further call.
 */
#include "online/UpdateManager.h"
#include "online/VersionCheck.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

PayloadGlobalData versions (std::optional<std::string> latest, std::optional<std::string> minimum)
{
    return { std::move (latest), std::move (minimum), std::nullopt, std::nullopt };
}

// Versions around the running one, whatever the build's version is.
const std::string running (runningVersion());
const std::string newer = "100000";
const std::string older = "0";

TEST (UpdateFlags, TheOfferAndTheLockFollowTheLatestAndTheMinimumVersion)
{
    struct Case
    {
        const char* what;
        std::optional<PayloadGlobalData> data;
        UpdateFlags flags;
    };
    // The two flags are judged apart: latest decides the offer and minimum the lock, so a newer
    // minimum by itself locks without an offer. A latest equal to the running version offers
    // nothing.
    const Case cases[] = {
        { "no data", std::nullopt, { false, false } },
        { "empty record", PayloadGlobalData {}, { false, false } },
        { "newer latest", versions (newer, std::nullopt), { true, false } },
        { "equal latest", versions (running, running), { false, false } },
        { "older latest", versions (older, older), { false, false } },
        { "newer minimum", versions (newer, newer), { true, true } },
        { "minimum alone", versions (std::nullopt, newer), { false, true } },
    };

    ::testing::internal::CaptureStderr();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (updateFlagsFor (c.data), c.flags);
    }
    ::testing::internal::GetCapturedStderr();
}

TEST (UpdateManager, EveryAssignedValueResetsTheFlags)
{
    ::testing::internal::CaptureStderr();
    UpdateManager manager;
    EXPECT_EQ (manager.updateData.get(), std::nullopt);
    EXPECT_EQ (manager.flags(), UpdateFlags {});

    manager.updateData = versions (newer, newer);
    EXPECT_EQ (manager.flags(), (UpdateFlags { true, true }));

    // An error record from the service assigns nothing: no offer, no lock.
    manager.updateData = std::nullopt;
    EXPECT_EQ (manager.flags(), UpdateFlags {});
    ::testing::internal::GetCapturedStderr();
}

} // namespace
} // namespace qv
