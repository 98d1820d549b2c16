/*
 * Exercises a float parameter that is either set by hand or driven by a mapped source such as a
 * fader, LFO or macro. A control set changes the manual side, a read on the render queue fetches
 * the source and applies the manual smoothing, and a frame then shapes mapped values through the
 * scale and stores the result; the display follows through the main queue. The tests step through
 * this path with the helpers raw and frame, so the number of calls matters wherever smoothing is
 * on. The last part covers which JSON is accepted, which is repaired with defaults and which
 * fails.
 */
#include "values/FloatValue.h"

#include "platform/dispatch/Debouncer.h"
#include "project/Project.h"
#include "project/Track.h"
#include "values/EchoChannels.h"
#include "values/LFOSlave.h"
#include "values/Sequencer.h"

#include "support/DecodingConsole.h"
#include "support/RenderQueue.h"

#include "support/JsonKeys.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

namespace qv::test {

namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Drains the render queue so that work the mapping left there has run before a test reads the
// value.
std::shared_ptr<FloatValue> mappedValue (ParameterSource source, std::int64_t channel = 0, float initial = 0.0f)
{
    auto value = std::make_shared<FloatValue> (initial);
    value->setMap (ParameterSourceData (source, channel));
    drainRenderQueue();
    return value;
}

// Gives the source value before the scale shapes it. With smoothing on, each call moves the ease
// one step further, so calling it twice is not the same as calling it once.
float raw (FloatValue& value, const TrackModulation* track = nullptr, const ProjectModulation* project = nullptr)
{
    return onRenderQueue ([&] { return value.sourceValue (track, project); });
}

// Updates and reads in one block, so no other render work can slip in between the two.
float frame (FloatValue& value, const TrackModulation* track = nullptr, const ProjectModulation* project = nullptr)
{
    return onRenderQueue ([&] {
        value.update (track, project);
        return value.renderedValue();
    });
}

// A project whose macro list came from a file: it may hold fewer than eight globals.
class ProjectWithMacros final : public ProjectModulation
{
public:
    explicit ProjectWithMacros (const Json& macros)
        : sources (fromJson<std::shared_ptr<ManualModSources>> (macros))
    {
    }

    const GlobalTime& clock() const override { return time; }
    const ManualModSources& modSources() const override { return *sources; }

private:
    GlobalTime time;
    std::shared_ptr<ManualModSources> sources;
};

Json macroList (std::initializer_list<float> values)
{
    // Starts as an array so that an empty list is stored as [] and not as null.
    Json list = Json::array();
    for (const float v : values)
        list.push_back ({ { "name", "M" }, { "value", v } });
    return { { "globals", list } };
}

class FloatValueTest : public testing::Test
{
protected:
    // Work that a test leaves on the shared queues is finished here, before it can run into the
    // next test.
    void TearDown() override { settle(); }
};

} // namespace

//==============================================================================
// Construction and control sets.

TEST_F (FloatValueTest, FreshValueStartsFromItsConstructingValue)
{
    const auto value = std::make_shared<FloatValue> (0.4f);
    EXPECT_EQ (value->renderedValue(), 0.4f);
    EXPECT_EQ (value->inputValue(), 0.4f);
    EXPECT_EQ (value->defaultValue(), 0.4f);
    EXPECT_EQ (value->manValRender().value.get(), 0.4f);
    // The manual value does not take the constructing value; it stays 0 until the first control
    // set.
    EXPECT_EQ (value->manualValue(), 0.0f);
    EXPECT_FALSE (value->map().has_value());

    const auto json = toJson (*value);
    // The map, lfo and sequencer keys are left out while the value has none.
    EXPECT_EQ (keysOf (json), (std::vector<std::string> { "id", "scale", "input_value", "isf_scaling", "default_value" }));
    EXPECT_EQ (json["id"], value->id().toString());
    // Compares with the double 0.4 exactly. A float 0.4 that was merely widened would be stored as
    // 0.4000000059604645 and fail.
    EXPECT_EQ (json["input_value"], 0.4);
    EXPECT_EQ (json["isf_scaling"].dump(), R"({"min":0.0,"max":1.0})");
    EXPECT_EQ (json["default_value"], 0.4);
}

TEST_F (FloatValueTest, NonFiniteInputNeverBecomesAValue)
{
    const auto value = std::make_shared<FloatValue> (nan);
    EXPECT_EQ (value->renderedValue(), 0.0f);
    EXPECT_EQ (value->defaultValue(), 0.0f);

    // Both non-finite sets are dropped, so the last finite one, 0.3, stays in force.
    value->setValueFromControl (0.3f);
    value->setValueFromControl (nan);
    value->setValueFromControl (std::numeric_limits<float>::infinity());
    EXPECT_EQ (value->inputValue(), 0.3f);
    EXPECT_EQ (value->renderedValue(), 0.3f);

    // One bad end rejects the whole range, and the default range stays.
    value->setIsfScaling ({ 0.0f, nan });
    value->setManualSmoothing (nan);
    EXPECT_EQ (value->isfScaling(), ISFParamScale {});
    EXPECT_EQ (value->manualSmoothing(), 0.0f);
    EXPECT_NO_THROW (toJson (*value));
}

TEST_F (FloatValueTest, UnmappedSetChangesTheRenderedValueBeforeItReturns)
{
    const auto value = std::make_shared<FloatValue> (0.4f);
    value->setValueFromControl (0.7f);

    EXPECT_EQ (value->renderedValue(), 0.7f);
    EXPECT_EQ (value->inputValue(), 0.7f);
    EXPECT_EQ (value->manualValue(), 0.7f);
    EXPECT_TRUE (value->didChange());
    // The display follows through the main queue.
    EXPECT_EQ (value->manValRender().value.get(), 0.4f);
    MainQueue::shared().pump();
    EXPECT_EQ (value->manValRender().value.get(), 0.7f);
}

TEST_F (FloatValueTest, MappedSetChangesOnlyTheManualSide)
{
    const auto value = mappedValue (ParameterSource::fader, 0, 0.4f);
    // A fader at 1 without a track, shaped.
    EXPECT_EQ (frame (*value), 0.99999988f);

    // The mapping owns the rendered value, so this set must not show there even though the input
    // and manual value take it at once.
    value->setValueFromControl (0.7f);
    EXPECT_EQ (value->inputValue(), 0.7f);
    EXPECT_EQ (value->manualValue(), 0.7f);
    EXPECT_EQ (value->renderedValue(), 0.99999988f);

    // The display shows the modulated value, not the manual one.
    MainQueue::shared().pump();
    EXPECT_EQ (value->manValRender().value.get(), 0.99999988f);
}

TEST_F (FloatValueTest, DidChangeDropsFiftyMillisecondsAfterTheLastSet)
{
    using Clock = std::chrono::steady_clock;
    const auto value = std::make_shared<FloatValue> (0.0f);
    int announcements = 0;
    const auto subscription = value->subscribe ([&] { ++announcements; });

    value->setValueFromControl (0.1f);
    const auto first = Clock::now();
    EXPECT_TRUE (value->didChange());
    EXPECT_TRUE (Debouncer::shared().isPending (value->id().toString()));

    // A second set after most of the hold restarts it.
    MainQueue::shared().pumpUntil ([&] { return Clock::now() - first >= std::chrono::milliseconds (40); },
                                   std::chrono::seconds (5));
    // At least 40 ms of the first hold are gone. If this set did not restart it, the flag would
    // drop about 10 ms from here and the check against the last set would fail.
    value->setValueFromControl (0.2f);
    const auto last = Clock::now();
    EXPECT_TRUE (value->didChange());

    // Pumps instead of sleeping, because the flag is cleared by work on the main queue. The five
    // seconds only limit how long a failure can hang.
    ASSERT_TRUE (MainQueue::shared().pumpUntil ([&] { return ! value->didChange(); }, std::chrono::seconds (5)));
    EXPECT_GE (Clock::now() - last, std::chrono::milliseconds (50));
    EXPECT_FALSE (Debouncer::shared().isPending (value->id().toString()));
    // One announcement for each set is the least to expect; the bound leaves room for more, such
    // as one when the flag drops.
    EXPECT_GE (announcements, 2);
}

TEST_F (FloatValueTest, ResetToDefaultGoesThroughTheControlPath)
{
    const auto value = std::make_shared<FloatValue> (0.4f);
    value->setValueFromControl (0.9f);
    // The default is still the constructing 0.4, since a control set changes the input and not the
    // default.
    value->resetToDefault();
    EXPECT_EQ (value->renderedValue(), 0.4f);
    EXPECT_TRUE (value->didChange());
}

TEST_F (FloatValueTest, DeferredWorkForAReleasedValueDoesNothing)
{
    auto value = std::make_shared<FloatValue> (0.0f);
    std::weak_ptr<FloatValue> watch = value;
    // The mapping and the set below both leave work behind that outlives the value. It must
    // neither keep the value alive nor touch it once released.
    value->setMap (ParameterSourceData (ParameterSource::lfo, 0));
    value->setValueFromControl (0.5f);
    value.reset();

    settle();
    EXPECT_TRUE (watch.expired());
}

//==============================================================================
// Raw values by source.

TEST_F (FloatValueTest, SourcesFallBackWithoutTrackOrProject)
{
    struct Row
    {
        ParameterSource source;
        std::int64_t channel;
        float expected;
    };
    // Without a track the fader reads as fully open and the mods as their middle; without a
    // project the clock, colour, audio and macro sources read 0. An echo channel far out of range,
    // 99, also gives 0 and does not fail.
    const Row rows[] = {
        { ParameterSource::fader,            0,  1.0f },
        { ParameterSource::mod1,             0,  0.5f },
        { ParameterSource::mod2,             0,  0.5f },
        { ParameterSource::mod3,             0,  0.5f },
        { ParameterSource::time,             0,  0.0f },
        { ParameterSource::color,            0,  0.0f },
        { ParameterSource::audioLow,         0,  0.0f },
        { ParameterSource::audioHigh,        0,  0.0f },
        { ParameterSource::global,           3,  0.0f },
        { ParameterSource::quorvelaListener, 3,  0.0f },
        { ParameterSource::quorvelaListener, 99, 0.0f },
        { ParameterSource::audioUnit,        0,  0.3f },
        { ParameterSource::lfo,              0,  0.5f }, // the sine at phase 0
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::string (rawValue (row.source)) + " " + std::to_string (row.channel));
        // No fallback equals 0.3, so the audioUnit row can get it only from the value's own input.
        const auto value = mappedValue (row.source, row.channel, 0.3f);
        EXPECT_EQ (raw (*value), row.expected);
    }
}

TEST_F (FloatValueTest, SourcesReadTheTrackAndProject)
{
    Track track;
    track.fader().setValueFromControl (0.8f);
    track.mod1().setValueFromControl (0.1f);
    track.mod2().setValueFromControl (0.2f);
    track.mod3().setValueFromControl (0.3f);

    Project project;
    project.modSources().color().setValue (0.35f);
    project.modSources().globals()[3]->setValue (0.45f);
    // Macro 0 gets a value other than 0, so the rows that fall back to it cannot be mistaken for a
    // source that reads nothing.
    project.modSources().globals()[0]->setValue (0.05f);
    // The clock and levels are written on the render queue, the same place where raw reads them.
    onRenderQueue ([&] {
        project.clock().update (64.0f, 0.0f, 0.0f);
        project.setAudioLevels (0.6f, 0.7f);
    });
    EchoChannels::shared().setValue (5, 0.55f);

    struct Row
    {
        ParameterSource source;
        std::int64_t channel;
        float expected;
    };
    const Row rows[] = {
        { ParameterSource::fader,            0,  0.8f },
        { ParameterSource::mod1,             0,  0.1f },
        { ParameterSource::mod2,             0,  0.2f },
        { ParameterSource::mod3,             0,  0.3f },
        { ParameterSource::time,             0,  0.25f },
        { ParameterSource::color,            0,  0.35f },
        { ParameterSource::audioLow,         0,  0.6f },
        { ParameterSource::audioHigh,        0,  0.7f },
        { ParameterSource::global,           3,  0.45f },
        { ParameterSource::global4,          0,  0.45f }, // folded to channel 3 by the record
        { ParameterSource::global,           8,  0.05f }, // beyond the list: macro 0
        { ParameterSource::global,           -1, 0.05f },
        { ParameterSource::quorvelaListener, 5,  0.55f },
        { ParameterSource::audioUnit,        0,  0.9f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::string (rawValue (row.source)) + " " + std::to_string (row.channel));
        // The initial 0.9 matches no source above, so a row that wrongly read the value's own
        // input would show it.
        const auto value = mappedValue (row.source, row.channel, 0.9f);
        EXPECT_EQ (raw (*value, &track, &project), row.expected);
    }
    // The echo channels are shared by the whole process; a channel left at 0.55 would reach later
    // tests that expect 0.
    EchoChannels::shared().setValue (5, 0.0f);
}

TEST_F (FloatValueTest, ModulatorsRunOnTheProjectClock)
{
    Project project;
    onRenderQueue ([&] { project.clock().update (37.0f, 0.0f, 0.0f); });

    const auto lfoValue = mappedValue (ParameterSource::lfo);
    ASSERT_NE (lfoValue->lfo(), nullptr);
    // A second LFO of the same type on the same clock supplies the expected number, so this checks
    // that the value passes the project clock on, whatever the wave yields at that point.
    LFOSlave twin (LFOType::sine);
    EXPECT_EQ (raw (*lfoValue, nullptr, &project), onRenderQueue ([&] { return twin.frameValue (&project.clock()); }));

    const auto sequenced = mappedValue (ParameterSource::sequencer);
    ASSERT_NE (sequenced->sequencer(), nullptr);
    sequenced->sequencer()->stepValues()[0]->setValue (0.8f);
    EXPECT_EQ (raw (*sequenced), 0.8f); // phase 0 without a project: the first step
}

TEST_F (FloatValueTest, GlobalChannelOutsideAShortListReadsMacroZero)
{
    struct Row
    {
        const char* what;
        Json macros;
        std::int64_t channel;
        float expected;
    };
    // A channel outside the list reads macro 0: 5 and -4 both give 0.1 here. In an empty list even
    // channel 0 is outside and there is no macro 0 to fall back on, so the result is 0.
    const Row rows[] = {
        { "inside a list of three", macroList ({ 0.1f, 0.2f, 0.3f }), 2, 0.3f },
        { "beyond a list of three", macroList ({ 0.1f, 0.2f, 0.3f }), 5, 0.1f },
        { "negative",               macroList ({ 0.1f, 0.2f, 0.3f }), -4, 0.1f },
        { "an empty list",          macroList ({}),                   0, 0.0f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const ProjectWithMacros project (row.macros);
        const auto value = mappedValue (ParameterSource::global, row.channel);
        EXPECT_EQ (raw (*value, nullptr, &project), row.expected);
    }
}

TEST_F (FloatValueTest, NonFiniteSourceValuesReadAsZero)
{
    EchoChannels::shared().setValue (6, nan);
    Project project;
    onRenderQueue ([&] { project.setAudioLevels (std::numeric_limits<float>::infinity(), nan); });

    const auto echo = mappedValue (ParameterSource::quorvelaListener, 6);
    const auto low = mappedValue (ParameterSource::audioLow);
    const auto high = mappedValue (ParameterSource::audioHigh);
    EXPECT_EQ (raw (*echo), 0.0f);
    EXPECT_EQ (raw (*low, nullptr, &project), 0.0f);
    // Goes through a whole frame, so the zero that replaces NaN also has to pass the scale
    // unchanged.
    EXPECT_EQ (frame (*high, nullptr, &project), 0.0f);
    EchoChannels::shared().setValue (6, 0.0f);
}

//==============================================================================
// Shaping and smoothing in the frame.

TEST_F (FloatValueTest, MappedValueIsShapedEveryFrame)
{
    const auto value = mappedValue (ParameterSource::audioUnit, 0, 0.5f);
    // Shaping lands a hair below its input, here 0.49999994 for 0.5 and further down 0.99999988
    // for 1. The exact comparisons use this to tell a shaped value from one that bypassed the
    // scale.
    EXPECT_EQ (frame (*value), 0.49999994f);

    // While mapped, even a source that reads the value's own input waits for the next frame before
    // the rendered value moves.
    value->setValueFromControl (1.0f);
    EXPECT_EQ (value->renderedValue(), 0.49999994f);
    EXPECT_EQ (frame (*value), 0.99999988f);

    // Without a mapping the scale is bypassed, so the frame gives exactly 1.
    value->setMap (std::nullopt);
    EXPECT_EQ (frame (*value), 1.0f);
}

TEST_F (FloatValueTest, FirstFrameShapesEvenAnInputOfZero)
{
    const auto value = mappedValue (ParameterSource::audioUnit);
    // Input, scale input and smoothed input are all 0, but no pass has run yet: the first frame
    // must shape. The switch is flipped inside the block, before its own pass can run.
    EXPECT_EQ (onRenderQueue ([&] {
        // Inverting makes the pass visible: a shaped 0 comes out just under 1, while a skipped
        // pass would leave the rendered value at 0.
        value->scale().setInvertValue (true);
        value->update (nullptr, nullptr);
        return value->renderedValue();
    }), 0.99999988f);
}

TEST_F (FloatValueTest, SteadySettledInputSkipsTheShapingPass)
{
    const auto value = mappedValue (ParameterSource::audioUnit, 0, 0.3f);
    // This frame fills the cached output that the first update in the block below reuses.
    EXPECT_EQ (frame (*value), 0.29999998f);

    // Within one render block, so the inversion's own pass cannot run in between: with the same
    // raw value the second frame takes the cached output and never sees the switch.
    const auto [cached, moved] = onRenderQueue ([&] {
        value->scale().setInvertValue (true);
        value->update (nullptr, nullptr);
        const float skipped = value->renderedValue();
        // A new raw value ends the skipping. The pass now sees the inversion as well, which turns
        // 0.4 into 1 - 0.4 = 0.6.
        value->applyInputValue (0.4f);
        value->update (nullptr, nullptr);
        return std::pair { skipped, value->renderedValue() };
    });
    EXPECT_EQ (cached, 0.29999998f);
    EXPECT_FLOAT_EQ (moved, 0.6f);
}

TEST_F (FloatValueTest, ManualSmoothingEasesTowardsTheInputWhateverTheMapping)
{
    for (const auto& map : { std::optional<ParameterSourceData> {}, std::optional (ParameterSourceData (ParameterSource::fader, 0)) })
    {
        SCOPED_TRACE (map.has_value() ? "mapped" : "unmapped");
        const auto value = std::make_shared<FloatValue> (0.0f);
        value->setMap (map);
        value->setManualSmoothing (0.9f);
        value->setValueFromControl (1.0f);
        // Smoothed values do not jump on a set.
        EXPECT_EQ (value->renderedValue(), 0.0f);

        // Each read keeps 0.9 of the smoothed value and adds 0.1 of the input: 0.1, then 0.09 +
        // 0.1 = 0.19, then 0.171 + 0.1 = 0.271.
        EXPECT_FLOAT_EQ (raw (*value), 0.1f);
        EXPECT_FLOAT_EQ (raw (*value), 0.19f);
        EXPECT_FLOAT_EQ (raw (*value), 0.271f);
        // The manual value reports where the ease stands, not its target of 1.
        EXPECT_FLOAT_EQ (value->manualValue(), 0.271f);
    }
}

TEST_F (FloatValueTest, SmoothingThatStartsEasesOnFromTheValueAsItStands)
{
    // A fader left at 1 when the controller smoothing is turned on stays at 1.
    const auto value = std::make_shared<FloatValue> (1.0f);
    value->setManualSmoothing (0.4f);
    // An ease that began at 0 would give 0.4 * 0 + 0.6 * 1 = 0.6 here.
    EXPECT_EQ (frame (*value), 1.0f);
    EXPECT_EQ (frame (*value), 1.0f);

    // A control then sets 0.5: the smoothing eases down from 1, never below 0.5.
    value->setValueFromControl (0.5f);
    // Factor 0.4 keeps 0.4 of the old value: 0.4 * 1 + 0.6 * 0.5 = 0.7, then 0.4 * 0.7 + 0.3 =
    // 0.58.
    EXPECT_FLOAT_EQ (frame (*value), 0.7f);
    EXPECT_FLOAT_EQ (frame (*value), 0.58f);

    // The same factor again changes nothing; off and on again starts from the value as it stands.
    value->setManualSmoothing (0.4f);
    // The ease simply goes on: 0.4 * 0.58 + 0.3 = 0.532.
    EXPECT_FLOAT_EQ (frame (*value), 0.532f);
    value->setManualSmoothing (0.0f);
    // With smoothing off this set lands at once, so the ease that starts next has nowhere to go.
    // Had the old 0.532 survived, the frame would give 0.4 * 0.532 + 0.6 * 0.25 = 0.3628.
    value->setValueFromControl (0.25f);
    value->setManualSmoothing (0.4f);
    EXPECT_EQ (frame (*value), 0.25f);
}

TEST_F (FloatValueTest, SmoothedValueBelowTheFloorSnapsToZero)
{
    struct Row
    {
        float input;
        float expected;
    };
    // The floor of 0.001 applies to the smoothed result and not to the input. With factor 0.5 the
    // first row gives 0.00095, which becomes 0, and the second gives 0.00105, which stays.
    const Row rows[] = { { 0.0019f, 0.0f }, { 0.0021f, 0.00105f } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.input);
        const auto value = std::make_shared<FloatValue> (0.0f);
        value->setManualSmoothing (0.5f);
        value->setValueFromControl (row.input);
        EXPECT_EQ (raw (*value), row.expected);
    }

    // From a smoothed 0.001 towards 0: 0.0009 becomes exactly 0.
    const auto value = std::make_shared<FloatValue> (0.0f);
    // A factor this small still counts as smoothing, but it reaches the input in a single step.
    // That puts the smoothed value exactly on the floor, where it is kept.
    value->setManualSmoothing (1e-9f);
    value->setValueFromControl (0.001f);
    EXPECT_EQ (raw (*value), 0.001f);
    value->setManualSmoothing (0.9f);
    value->setValueFromControl (0.0f);
    EXPECT_EQ (raw (*value), 0.0f);
}

TEST_F (FloatValueTest, SmoothedDisplayFollowsTheRenderedValue)
{
    const auto value = std::make_shared<FloatValue> (0.0f);
    value->setManualSmoothing (0.5f);
    value->setValueFromControl (1.0f);
    // The display moves with the frames and not with the set: 0.5 * 0 + 0.5 * 1 = 0.5 after this
    // one, 0.25 + 0.5 = 0.75 after the next. Settling lets each result reach the main queue before
    // the check.
    frame (*value);
    settle();
    EXPECT_EQ (value->manValRender().value.get(), 0.5f);

    frame (*value);
    settle();
    EXPECT_EQ (value->manValRender().value.get(), 0.75f);
}

TEST_F (FloatValueTest, SmoothingFactorIsKeptWithinZeroAndOne)
{
    const auto value = std::make_shared<FloatValue> (0.0f);
    value->setManualSmoothing (3.0f);
    EXPECT_EQ (value->manualSmoothing(), 1.0f);
    value->setValueFromControl (1.0f);
    // A factor of 1 keeps all of the old value and takes nothing from the input, so the ease never
    // leaves 0 however often it is read.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ (raw (*value), 0.0f);

    value->setManualSmoothing (-2.0f);
    EXPECT_EQ (value->manualSmoothing(), 0.0f);
}

//==============================================================================
// Modulators.

TEST_F (FloatValueTest, MappingCreatesModulatorsOnceAndKeepsThem)
{
    const auto value = std::make_shared<FloatValue> (0.0f);
    value->setMap (ParameterSourceData (ParameterSource::lfo, 0));
    const auto lfo = value->lfo();
    ASSERT_NE (lfo, nullptr);
    EXPECT_EQ (lfo->type(), LFOType::sine);
    EXPECT_EQ (value->sequencer(), nullptr);

    value->setMap (ParameterSourceData (ParameterSource::sequencer, 0));
    const auto sequencer = value->sequencer();
    ASSERT_NE (sequencer, nullptr);

    // Mapping to the LFO again must find the first one, and clearing the map must not drop either
    // modulator; the pointer comparisons below would catch a replacement with equal settings.
    value->setMap (ParameterSourceData (ParameterSource::lfo, 0));
    value->setMap (std::nullopt);
    EXPECT_EQ (value->lfo(), lfo);
    EXPECT_EQ (value->sequencer(), sequencer);

    // The map key is gone because the mapping was cleared, yet both unused modulators are still
    // stored.
    const auto keys = keysOf (toJson (*value));
    EXPECT_EQ (keys, (std::vector<std::string> { "id", "scale", "lfo", "input_value", "sequencer", "isf_scaling", "default_value" }));
}

//==============================================================================
// JSON.

TEST_F (FloatValueTest, RoundTripKeepsMappingModulatorsAndRanges)
{
    const auto value = std::make_shared<FloatValue> (0.25f);
    value->setMap (ParameterSourceData (ParameterSource::quorvelaListener, 4));
    // The mapping does not use this LFO; it has to survive the round trip all the same.
    value->setLfo (std::make_shared<LFOSlave> (LFOType::square));
    value->scale().setMaxValue (0.5f);
    value->setIsfScaling ({ -1.0f, 10.0f });
    value->setValueFromControl (0.75f);

    const auto json = toJson (*value);
    EXPECT_EQ (keysOf (json), (std::vector<std::string> { "id", "map", "scale", "lfo", "input_value", "isf_scaling", "default_value" }));
    EXPECT_EQ (json["input_value"], 0.75);
    EXPECT_EQ (json["default_value"], 0.25);

    const auto decoded = fromJson<std::shared_ptr<FloatValue>> (json);
    EXPECT_EQ (decoded->id(), value->id());
    EXPECT_EQ (decoded->map(), value->map());
    EXPECT_EQ (decoded->lfo()->type(), LFOType::square);
    EXPECT_EQ (decoded->isfScaling(), (ISFParamScale { -1.0f, 10.0f }));
    EXPECT_EQ (decoded->inputValue(), 0.75f);
    EXPECT_EQ (decoded->manValRender().value.get(), 0.75f);
    // Decoding fills the input and the display, but the rendered value stays 0 until a first frame
    // runs.
    EXPECT_EQ (decoded->renderedValue(), 0.0f);
    // Encoding again also covers what has no check of its own above, such as the scale's maximum
    // of 0.5.
    EXPECT_EQ (toJson (*decoded), json);
}

TEST_F (FloatValueTest, DecodingReadsOlderMapsAndFillsDefaults)
{
    struct Row
    {
        const char* what;
        const char* extra;
        std::optional<ParameterSource> source;
        std::int64_t channel;
        bool hasLfo;
        float input;
        float defaultValue;
    };
    // An old name such as global4 becomes global with channel 3, and a bare lfo also gets a sine
    // modulator. A map that cannot be read leaves the value unmapped without failing the decode. A
    // missing default takes the input, 0.6 in the first row, while a stored one wins, 0.9 against
    // an input of 0.2.
    const Row rows[] = {
        { "legacy global name",     R"("map": "global4", "input_value": 0.6)", ParameterSource::global, 3, false, 0.6f, 0.6f },
        { "bare lfo creates one",   R"("map": "lfo")",                         ParameterSource::lfo,    0, true,  0.0f, 0.0f },
        { "unknown source string",  R"("map": "volume", "input_value": 0.2, "default_value": 0.9)", std::nullopt, 0, false, 0.2f, 0.9f },
        { "malformed record",       R"("map": {"source": "fader"})",           std::nullopt,           0, false, 0.0f, 0.0f },
        { "a record",               R"("map": {"id": "0BD5A6A8-4E47-4A39-9C47-3C1B3B6E8F10", "source": "mod2", "channel": 0, "name": "Mod 2", "channelName": ""})",
                                    ParameterSource::mod2, 0, false, 0.0f, 0.0f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // The scale is in each text because decoding fails without it.
        const auto text = std::string (R"({"scale": {"min_value": 0, "max_value": 1, "treshold_min": 0, "treshold_max": 1}, )")
                          + row.extra + "}";
        const auto value = decodeJsonText<std::shared_ptr<FloatValue>> (text);
        ASSERT_EQ (value->map().has_value(), row.source.has_value());
        if (row.source.has_value())
        {
            EXPECT_EQ (value->map()->source, *row.source);
            EXPECT_EQ (value->map()->channel, row.channel);
        }
        EXPECT_EQ (value->lfo() != nullptr, row.hasLfo);
        if (row.hasLfo)
        {
            EXPECT_EQ (value->lfo()->type(), LFOType::sine);
        }
        EXPECT_EQ (value->inputValue(), row.input);
        EXPECT_EQ (value->defaultValue(), row.defaultValue);
        EXPECT_EQ (value->manValRender().value.get(), row.input);
        // None of the texts has an id for the value itself, so decoding has to make one.
        EXPECT_FALSE (value->id().isNil());
    }
}

TEST_F (FloatValueTest, DecodedMappingIsLiveOnTheRenderSide)
{
    Track track;
    track.mod3().setValueFromControl (0.3f);
    const auto value = decodeJsonText<std::shared_ptr<FloatValue>> (
        R"({"map": "mod3", "scale": {"min_value": 0, "max_value": 1, "treshold_min": 0, "treshold_max": 1}})");
    // No setMap is called here, so decoding itself must hand the mapping to the render side. An
    // unmapped value would give its input, 0, instead of the shaped 0.3.
    EXPECT_EQ (frame (*value, &track), 0.29999998f);
}

TEST_F (FloatValueTest, DecodingFailuresAreWrappedWithTheirConsoleLine)
{
    const std::string scale = R"("scale": {"min_value": 0, "max_value": 1, "treshold_min": 0, "treshold_max": 1})";
    // Unlike an unreadable map, these fail the whole value: a missing or incomplete scale, a range
    // with only one end, and an input, default or id of the wrong type.
    const std::string rows[] = {
        R"({"input_value": 0.5})",
        "{" + scale + R"(, "input_value": "half"})",
        "{" + scale + R"(, "isf_scaling": {"min": 0}})",
        "{" + scale + R"(, "default_value": true})",
        "{" + scale + R"(, "id": 7})",
        R"({"scale": {"min_value": 0}})",
    };

    for (const auto& text : rows)
    {
        SCOPED_TRACE (text);
        testing::internal::CaptureStderr();
        try
        {
            decodeJsonText<std::shared_ptr<FloatValue>> (text);
            ADD_FAILURE() << "decoded a broken value";
        }
        catch (const DecodingError& error)
        {
            const auto console = testing::internal::GetCapturedStderr();
            EXPECT_EQ (error.kind(), DecodingError::Kind::typeMismatch);
            EXPECT_EQ (error.description(), "Wrong type for FloatValue");
            ASSERT_NE (error.underlying(), nullptr);
            EXPECT_TRUE (printedOnceAsInnermost (console, error)) << console;
        }
    }
}

TEST_F (FloatValueTest, ANonObjectFailsWithItsOwnError)
{
    try
    {
        decodeJsonText<std::shared_ptr<FloatValue>> ("0.5");
        FAIL() << "decoded a number";
    }
    catch (const DecodingError& error)
    {
        // A text that is no object at all is not wrapped: the error neither names FloatValue nor
        // carries an underlying one, unlike the failures inside an object above.
        EXPECT_NE (error.description(), "Wrong type for FloatValue");
        EXPECT_EQ (error.underlying(), nullptr);
    }
}

} // namespace qv::test
