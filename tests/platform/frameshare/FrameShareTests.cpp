#include "ChildServer.h"
#include "FrameShareFixture.h"
#include "support/FrameShareLapper.h"

#include "platform/frameshare/FrameShareClient.h"
#include "platform/frameshare/FrameShareError.h"
#include "platform/frameshare/FrameShareServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <thread>

namespace qv::test {

using FrameShare = FrameShareFixture;

TEST_F (FrameShare, AnotherProcessReadsTheSamePixelsAndACrashedServerVanishes)
{
    const auto sent = pattern (7, 5, 3);
    ChildServer child ("Quorvela", 7, 5, sent);
    FrameShareDirectory directory;

    ASSERT_EQ (directory.servers(), (std::vector<FrameShareServerInfo> { { child.id, "Quorvela" } }));

    auto client = FrameShareClient::connectByName ("Quorvela");
    EXPECT_EQ (client.serverId(), child.id);
    SharedFrame frame;
    ASSERT_TRUE (client.pull (frame));
    EXPECT_EQ (frame.width, 7u);
    EXPECT_EQ (frame.height, 5u);
    EXPECT_EQ (frame.frameNumber, 1u);
    EXPECT_EQ (frame.pixels, sent);
    EXPECT_FALSE (client.pull (frame)) << "the same frame is not read twice";
    EXPECT_TRUE (client.serverAlive());

    const auto segment = directory.segmentPath (child.id);
    child.kill();
    EXPECT_FALSE (client.serverAlive());
    EXPECT_TRUE (directory.servers().empty());
    EXPECT_FALSE (std::filesystem::exists (segment)) << "the dead server's segment is cleaned away";
    EXPECT_THROW (FrameShareClient::connectByName ("Quorvela"), FrameShareError);
}

TEST_F (FrameShare, ASecondLiveServerGetsTheNextFreeName)
{
    ChildServer other ("Quorvela", 1, 1, pattern (1, 1, 0));
    EXPECT_EQ (other.name, "Quorvela");

    std::optional<FrameShareServer> second (std::in_place, "Quorvela");
    FrameShareServer third ("Quorvela");
    EXPECT_EQ (second->name(), "Quorvela 2");
    EXPECT_EQ (third.name(), "Quorvela 3");

    // Names free up when their server goes, whether it closed or crashed.
    second.reset();
    other.kill();
    FrameShareServer fourth ("Quorvela");
    FrameShareServer fifth ("Quorvela");
    EXPECT_EQ (fourth.name(), "Quorvela");
    EXPECT_EQ (fifth.name(), "Quorvela 2");

    std::vector<std::string> listed;
    for (const auto& server : FrameShareDirectory().servers())
        listed.push_back (server.name);
    EXPECT_EQ (listed, (std::vector<std::string> { "Quorvela", "Quorvela 2", "Quorvela 3" }));
}

TEST_F (FrameShare, RefusesFramesOutsideTheBounds)
{
    FrameShareServer server ("Quorvela");
    struct Case
    {
        const char* what;
        std::uint32_t width;
        std::uint32_t height;
        std::size_t bytes;
    };
    const Case cases[] = {
        { "no width",           0,    4, 0 },
        { "no height",          4,    0, 0 },
        { "wider than 8192",    8193, 1, 8193 * 4 },
        { "taller than 8192",   1, 8193, 8193 * 4 },
        { "too few bytes",      2,    2, 15 },
        { "too many bytes",     2,    2, 17 },
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        const std::vector<std::uint8_t> pixels (each.bytes);
        EXPECT_THROW (server.publish (each.width, each.height, pixels), std::invalid_argument);
    }
    EXPECT_EQ (server.frameNumber(), 0u);
    EXPECT_THROW (FrameShareServer (""), FrameShareError);
    EXPECT_THROW (FrameShareServer (std::string (200, 'Q')), FrameShareError);
}

TEST_F (FrameShare, RowsReadBackBottomFirstArriveTopFirst)
{
    FrameShareServer server ("Quorvela");
    FrameShareClient client (server.id());
    const auto rows = pattern (3, 4, 9);
    server.publish (3, 4, rows, RowOrder::bottomFirst);

    SharedFrame frame;
    ASSERT_TRUE (client.pull (frame));
    for (std::size_t row = 0; row < 4; ++row)
        EXPECT_TRUE (std::equal (frame.pixels.begin() + std::ptrdiff_t (row * 12), frame.pixels.begin() + std::ptrdiff_t (row * 12 + 12),
                                 rows.begin() + std::ptrdiff_t ((3 - row) * 12)))
            << "row " << row;
}

TEST_F (FrameShare, AClientFollowsTheServerToALargerFrameAndBack)
{
    FrameShareServer server ("Quorvela");
    FrameShareClient client (server.id());
    SharedFrame frame;
    EXPECT_FALSE (client.pull (frame)) << "nothing published yet";

    const std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes { { 2, 2 }, { 64, 32 }, { 1, 1 }, { 64, 32 }, { 100, 3 } };
    std::uint8_t seed = 0;
    for (const auto& [width, height] : sizes)
    {
        SCOPED_TRACE (std::to_string (width) + " x " + std::to_string (height));
        const auto sent = pattern (width, height, ++seed);
        server.publish (width, height, sent);
        ASSERT_TRUE (client.pull (frame));
        EXPECT_EQ (frame.width, width);
        EXPECT_EQ (frame.height, height);
        EXPECT_EQ (frame.frameNumber, server.frameNumber());
        EXPECT_EQ (frame.pixels, sent);
        EXPECT_FALSE (client.pull (frame));
        EXPECT_EQ (frame.pixels, sent) << "nothing newer leaves the last frame as it was";
    }
    EXPECT_EQ (FrameShareDirectory().servers().size(), 1u) << "the replaced segments leave no entries behind";
}

TEST_F (FrameShare, OnlyTheNewestFrameIsRead)
{
    FrameShareServer server ("Quorvela");
    FrameShareClient client (server.id());
    for (std::uint8_t seed = 1; seed <= 5; ++seed)
        server.publish (4, 4, pattern (4, 4, seed));

    SharedFrame frame;
    ASSERT_TRUE (client.pull (frame));
    EXPECT_EQ (frame.frameNumber, 5u);
    EXPECT_EQ (frame.pixels, pattern (4, 4, 5));
}

// A writer that laps the reader overwrites copies as they are made, whether they go into the
// caller's frame or beside it; every pull, true or false, must leave a whole frame or none.
TEST_F (FrameShare, AReaderNeverSeesAFrameHalfWritten)
{
    FrameShareServer server ("Quorvela");
    FrameShareClient client (server.id());
    std::atomic<bool> reading { false }, stop { false };

    // Every frame is one byte value throughout, its number modulo 16, so a copy that mixes two
    // frames less than 16 apart shows as a frame of two values; odd frames are wider, so one that
    // mixes sizes shows too. They are made beforehand so the writer publishes as fast as the
    // reader copies.
    constexpr std::uint32_t height = 128;
    constexpr std::uint64_t values = 16;
    const auto widthOf = [] (std::uint64_t number) { return number % 2 == 1 ? 160u : 128u; };
    std::vector<std::vector<std::uint8_t>> made;
    for (std::uint64_t value = 0; value < values; ++value)
        made.emplace_back (std::size_t (widthOf (value)) * height * 4, static_cast<std::uint8_t> (value));
    std::thread writer ([&] {
        while (! reading)
            std::this_thread::yield();
        for (std::uint64_t number = 1; ! stop; ++number)
            server.publish (widthOf (number), height, made[number % values]);
    });

    SharedFrame frame;
    std::uint64_t read = 0, previous = 0, mixed = 0, changedOnFailure = 0;
    const auto check = [&] (bool pulled, std::uint64_t before) {
        const bool empty = frame.width == 0 && frame.height == 0 && frame.frameNumber == 0 && frame.pixels.empty();
        if (pulled)
        {
            ++read;
            EXPECT_GT (frame.frameNumber, previous);
            previous = frame.frameNumber;
        }
        else if (! empty && frame.frameNumber != before)
            ++changedOnFailure;
        if (empty && ! pulled)
            return;
        const auto expected = static_cast<std::uint8_t> (frame.frameNumber % values);
        if (frame.width != widthOf (frame.frameNumber) || frame.height != height
            || frame.pixels.size() != std::size_t (frame.width) * frame.height * 4
            || std::any_of (frame.pixels.begin(), frame.pixels.end(), [&] (std::uint8_t b) { return b != expected; }))
            ++mixed;
    };
    reading = true;
    for (int pulls = 0; pulls < 20000; ++pulls)
    {
        const auto before = frame.frameNumber;
        check (client.pull (frame), before);
    }
    stop = true;
    writer.join();

    const bool last = client.pull (frame);
    check (last, 0);
    EXPECT_TRUE (last || client.lastFrameNumber() == server.frameNumber());
    EXPECT_EQ (client.lastFrameNumber(), server.frameNumber()) << "the last frame is read once the writer stops";
    EXPECT_EQ (mixed, 0u);
    EXPECT_EQ (changedOnFailure, 0u) << "a false leaves the last frame or none";
    EXPECT_GT (read, 0u);
}

// A writer that moves the slot on throughout every copy of it, as a server lapping the reader
// again and again would: copies that went into the caller's frame leave nothing to keep, so such
// a pull must leave no frame at all rather than a mixed one.
TEST_F (FrameShare, ACopyOverwrittenEveryTimeLeavesNoFrameRatherThanAMixedOne)
{
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "the overwriting needs a second core to run beside the copy";
    FrameShareServer server ("Quorvela");
    constexpr std::uint32_t side = 1024;
    const std::vector<std::uint8_t> first (std::size_t (side) * side * 4, 1), second (first.size(), 2);
    server.publish (side, side, first);
    server.publish (side, side, second);

    // From here every copy of the second frame turns out overwritten. The lapper's thread is made
    // before this one keeps to its processor, so it may still take the last.
    std::optional<qv::testing::FrameShareLapper> lapper (std::in_place, server.id());
    std::optional<qv::testing::ScopedProcessorPin> firstProcessor (std::in_place, 0);

    // A new client copies into the caller's frame at first; the frame holds an earlier one. Every
    // retry of a pull must be overwritten for it to come back empty, which takes the lapper running
    // beside the copy each time: on a machine busy with other work that can take many rounds.
    int emptied = 0, mixed = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    while (emptied == 0 && std::chrono::steady_clock::now() < deadline)
    {
        FrameShareClient client (server.id());
        SharedFrame frame { side, side, 1, first };
        if (client.pull (frame))
        {
            if (frame.width != side || frame.height != side || frame.pixels != second)
                ++mixed;
        }
        else if (frame.width == 0 && frame.height == 0 && frame.frameNumber == 0 && frame.pixels.empty())
            ++emptied;
        else if (frame.frameNumber != 1 || frame.pixels != first)
            ++mixed;
    }
    firstProcessor.reset();
    lapper.reset();
    EXPECT_EQ (mixed, 0);
    EXPECT_GT (emptied, 0) << "a pull copying into the frame was overwritten every time";
}

TEST_F (FrameShare, AViewShowsTheNewestFrameInPlaceOnce)
{
    FrameShareServer server ("Quorvela");
    FrameShareClient client (server.id());
    int looks = 0;
    const auto countLook = [&] (const SharedFrameView&) { ++looks; };
    EXPECT_FALSE (client.view (countLook)) << "nothing published yet";
    EXPECT_EQ (looks, 0);

    for (std::uint8_t seed = 1; seed <= 3; ++seed)
        server.publish (5, 3, pattern (5, 3, seed));
    const auto rows = pattern (5, 3, 4);
    server.publish (5, 3, rows, RowOrder::bottomFirst);

    std::vector<std::uint8_t> seen;
    SharedFrameView shown;
    ASSERT_TRUE (client.view ([&] (const SharedFrameView& frame) {
        shown = frame;
        seen.assign (frame.pixels.begin(), frame.pixels.end());
    }));
    EXPECT_EQ (shown.width, 5u);
    EXPECT_EQ (shown.height, 3u);
    EXPECT_EQ (shown.frameNumber, 4u);
    EXPECT_EQ (client.lastFrameNumber(), 4u);
    ASSERT_EQ (seen.size(), rows.size());
    for (std::size_t row = 0; row < 3; ++row)
        EXPECT_TRUE (std::equal (seen.begin() + std::ptrdiff_t (row * 20), seen.begin() + std::ptrdiff_t (row * 20 + 20),
                                 rows.begin() + std::ptrdiff_t ((2 - row) * 20)))
            << "row " << row;

    EXPECT_FALSE (client.view (countLook)) << "the same frame is not shown twice";
    SharedFrame copied;
    EXPECT_FALSE (client.pull (copied)) << "a view counts as a read for pull too";
    EXPECT_EQ (looks, 0);
}

// A look that saw two frames mixed must never be the one a true result stands for.
TEST_F (FrameShare, AViewNeverCountsAFrameHalfWritten)
{
    FrameShareServer server ("Quorvela");
    FrameShareClient client (server.id());
    constexpr std::uint64_t frames = 4000;
    std::atomic<bool> done { false };

    std::thread writer ([&] {
        std::vector<std::uint8_t> pixels (48 * 48 * 4);
        for (std::uint64_t number = 1; number <= frames; ++number)
        {
            std::fill (pixels.begin(), pixels.end(), static_cast<std::uint8_t> (number));
            server.publish (48, 48, pixels);
        }
        done = true;
    });

    std::uint64_t read = 0, mixed = 0;
    while (! done || client.lastFrameNumber() < frames)
    {
        bool lastLookMixed = false;
        const bool whole = client.view ([&] (const SharedFrameView& frame) {
            const auto expected = static_cast<std::uint8_t> (frame.frameNumber);
            lastLookMixed = std::any_of (frame.pixels.begin(), frame.pixels.end(), [&] (std::uint8_t b) { return b != expected; });
        });
        if (! whole)
            continue;
        ++read;
        if (lastLookMixed)
            ++mixed;
    }
    writer.join();
    EXPECT_EQ (mixed, 0u);
    EXPECT_GT (read, 0u);
    EXPECT_EQ (client.lastFrameNumber(), frames);
}

TEST_F (FrameShare, IdsThatLeaveTheFolderAreRefused)
{
    for (const char* id : { "../escape", "a/b", "", "UPPER", "with space" })
    {
        SCOPED_TRACE (id);
        EXPECT_THROW (FrameShareClient client (id), FrameShareError);
    }
}

} // namespace qv::test
