// The audio time range selector over a media player holding a clip of a chosen length: where
// drags land, what they write into the clip's range, the minimum distance, a new clip.
#include "audio/AudioClip.h"
#include "audio/MediaPlayer.h"
#include "platform/coding/Json.h"
#include "ui/project/AudioTrackTimeRangeView.h"
#include "values/TimeRange.h"

#include "support/ComponentTesting.h"
#include "support/JuceEnvironment.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace qv::test {
namespace {

const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new testing::JuceEnvironment());

// Gives the player a clip of the given length whose range starts at the given second, as
// reading a project does. The clip names no file, so its length stays the one given.
void hand (MediaPlayer& player, double seconds, std::int64_t start = 0)
{
    // Times are a count over a timescale, so with a scale of 1 the start is in whole seconds. The
    // stored duration is always 30 seconds, even for a shorter clip.
    TimeRange stored;
    stored.setRange (MediaTimeRange { MediaTime { start, 1 }, MediaTime { 30, 1 } });
    // Starts from the player's own record and replaces only the clip, so the other fields are
    // decoded back as they were.
    auto record = toJson (player);
    record["audio_clip"] = Json { { "asset_u_r_l", "http://127.0.0.1:9/song.wav" }, { "time_range", toJson (stored) } };
    MediaPlayer read;
    JsonCoder<MediaPlayer>::decodeInto (read, record, CodingPath());
    player.takeOver (read);
    // Reads are waited out before the length is set, so that none can finish later and change it.
    // The cast drops fractions: lengths are whole seconds.
    AudioClip::waitForReads();
    player.audioClip().get()->timeRange().setMaxDuration (MediaTime { static_cast<std::int64_t> (seconds), 1 });
}

// Holds what the selector prints while it lives.
struct CapturedConsole
{
    // GoogleTest allows one capture of stderr at a time, so only one of these may live at once.
    CapturedConsole() { ::testing::internal::CaptureStderr(); }
    // Ends the capture even when a test never asks for the text or leaves early through an ASSERT;
    // otherwise the next capture would fail.
    ~CapturedConsole() { take(); }
    // May be called again: the capture is fetched once and later calls return the stored text. The
    // destructor relies on this after a test has already taken it.
    std::string take()
    {
        if (! taken)
            text = ::testing::internal::GetCapturedStderr();
        taken = true;
        return text;
    }
    bool taken = false;
    std::string text;
};

struct DragCase
{
    const char* name;
    double clipSeconds;
    // The steps of a single drag, each counted from the press and not from the step before: -100
    // and then -250 ends at -250.
    std::vector<double> translations;
    double xPosition;
    double rangeStart;
};

TEST (TimeRangeSelector, DragsPullTheClipWithinItsLengthInWholeSeconds)
{
    // The scale is 10 points a second and the window 30 seconds. A 90 second clip can start at 60
    // at the latest, so -1000 stops at -600. At -257 the position stays but the stored start drops
    // from 25.7 to 25. A 20 second clip cannot fill the window and stays at 0.
    const DragCase cases[] = {
        { "250 points left of the start", 90.0, { -100.0, -250.0 }, -250.0, 25.0 },
        { "to the clip's last 30 seconds", 90.0, { -1000.0 }, -600.0, 60.0 },
        { "a fraction of a second", 90.0, { -257.0 }, -257.0, 25.0 },
        { "right of the start", 90.0, { 40.0 }, 0.0, 0.0 },
        { "a clip shorter than the window", 20.0, { -150.0 }, 0.0, 0.0 },
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.name);
        auto player = std::make_shared<MediaPlayer>();
        hand (*player, each.clipSeconds);
        AudioTrackTimeRangeView selector (player, 10.0, 40);
        EXPECT_EQ (selector.getWidth(), 300) << "30 seconds wide";
        CapturedConsole console;
        for (const auto step : each.translations)
            selector.dragChanged (step);
        const auto printed = console.take();
        EXPECT_EQ (std::count (printed.begin(), printed.end(), '\n'), static_cast<long> (each.translations.size())) << "a line per step";
        // std::to_string writes six decimals, so a position of -250 ends the output with "OFFSET
        // 25.000000".
        EXPECT_TRUE (printed.ends_with ("OFFSET " + std::to_string (std::abs (each.xPosition) / 10.0) + "\n")) << printed;
        EXPECT_TRUE (selector.isDragging());
        selector.dragEnded();
        EXPECT_FALSE (selector.isDragging());
        EXPECT_DOUBLE_EQ (selector.xPosition(), each.xPosition);
        EXPECT_DOUBLE_EQ (player->audioClip().get()->timeRange().range().start.seconds(), each.rangeStart);
        EXPECT_DOUBLE_EQ (player->audioClip().get()->timeRange().range().duration.seconds(), 30.0) << "the duration stays";
    }
}

TEST (TimeRangeSelector, ASecondDragStartsWhereTheFirstLeftTheClip)
{
    auto player = std::make_shared<MediaPlayer>();
    hand (*player, 90.0);
    AudioTrackTimeRangeView selector (player, 10.0, 40);
    CapturedConsole console;
    selector.dragChanged (-200.0);
    selector.dragEnded();
    selector.dragChanged (-50.0);
    // The second drag counts from where the first one ended: -200 and another -50. The offset is
    // the same distance with its sign turned.
    EXPECT_DOUBLE_EQ (selector.xPosition(), -250.0);
    EXPECT_DOUBLE_EQ (selector.offsetX(), 250.0);
}

TEST (TimeRangeSelector, TheMouseMustMoveAPointBeforeTheDragStarts)
{
    auto player = std::make_shared<MediaPlayer>();
    hand (*player, 90.0);
    AudioTrackTimeRangeView selector (player, 10.0, 40);
    CapturedConsole console;
    const juce::Point<float> press { 150.0f, 20.0f };
    selector.mouseDown (testing::mouseEventAt (selector, press, 1, juce::ModifierKeys::leftButtonModifier, press));
    // Half a point is below the threshold and leaves the selector idle. The press point goes along
    // with each event, so the distance is measured from the press.
    selector.mouseDrag (testing::mouseEventAt (selector, press.translated (-0.5f, 0.0f), 1, juce::ModifierKeys::leftButtonModifier, press));
    EXPECT_FALSE (selector.isDragging());
    selector.mouseDrag (testing::mouseEventAt (selector, press.translated (-70.0f, 0.0f), 1, juce::ModifierKeys::leftButtonModifier, press));
    EXPECT_TRUE (selector.isDragging());
    selector.mouseUp (testing::mouseEventAt (selector, press.translated (-70.0f, 0.0f), 1, juce::ModifierKeys(), press));
    EXPECT_FALSE (selector.isDragging());
    // 70 points at 10 points a second are 7 seconds.
    EXPECT_DOUBLE_EQ (player->audioClip().get()->timeRange().range().start.seconds(), 7.0);
}

TEST (TimeRangeSelector, ANewClipBringsItsStoredStartAndNoClipStaysAtZero)
{
    auto player = std::make_shared<MediaPlayer>();
    // Built while the player has no clip, so the later one can only reach the selector through the
    // player's announcement.
    AudioTrackTimeRangeView selector (player, 10.0, 40);
    CapturedConsole console;
    selector.dragChanged (-120.0);
    selector.dragEnded();
    EXPECT_DOUBLE_EQ (selector.xPosition(), 0.0) << "without a clip every position is 0";

    hand (*player, 120.0, 42);
    ASSERT_TRUE (testing::runPostedMessages());
    // The stored start of 42 seconds gives 420 points to the left. It is well within the limit of
    // 90 seconds that a 120 second clip leaves, so nothing is cut off.
    EXPECT_DOUBLE_EQ (selector.xPosition(), -420.0);
    EXPECT_DOUBLE_EQ (selector.offsetX(), 420.0);
}

} // namespace
} // namespace qv::test
