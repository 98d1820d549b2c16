/*
 * Drives the audio band filter with hand-made analyser frames and checks the band it picks, the
 * level it measures and what its envelope puts out. A frame is measured with the band left by
 * earlier work, and its bin count then decides the band for the next frame, so most tests send two
 * frames before they look at a level. Frames and reads of the filter's render state go through the
 * render queue, which keeps them in order with computations scheduled by a new position. The
 * coding tests pin the JSON text, the clamping on decoding and the single error that failures turn
 * into.
 */
#include "values/AudioWaveFilter.h"

#include "support/KeptAllocation.h"
#include "support/RenderQueue.h"
#include "values/LogScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace qv::test {
namespace {

// Comparisons such as less-than are false for this value, so a clamp made of them alone would let
// it through. The tables therefore give it rows of its own.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// A band filter whose envelope passes its input through, so the envelope output shows the level
// of the last measured frame.
std::shared_ptr<AudioWaveFilter> makeFilter (AudioFilterType type, float position)
{
    auto filter = std::make_shared<AudioWaveFilter> (type, position);
    filter->envelope()->setEnvelopeStyle (EnvelopeStyle::raw);
    return filter;
}

// Runs one analyser frame on the render queue.
void frame (AudioWaveFilter& filter, const std::vector<float>& magnitudes)
{
    onRenderQueue ([&] { filter.process (magnitudes); });
}

// A half-open range of bins: { 1, 5 } covers bins 1 to 4. It is empty when end is not above first,
// which includes { 1, 0 } and { 1, -1 }.
struct Band
{
    int first;
    int end;
    bool operator== (const Band&) const = default;
};

// The read is queued behind work that is already waiting, so a band computation scheduled by
// setPosition has run by the time the two indices are taken. Both are read in one task and so
// belong to the same band.
Band bandOf (const AudioWaveFilter& filter)
{
    return onRenderQueue ([&] { return Band { filter.firstIndex(), filter.endIndex() }; });
}

// Gives the level of the last frame that measured something, or 0 before there was one.
float levelOf (const AudioWaveFilter& filter)
{
    return onRenderQueue ([&] { return filter.rawMagnitude(); });
}

// With the raw style set in makeFilter this equals the measured level, so a difference would point
// at the step that hands the level to the envelope.
float envelopeOutputOf (const AudioWaveFilter& filter)
{
    return onRenderQueue ([&] { return filter.envelope()->envelopeRenderOutput(); });
}

//==============================================================================
TEST (LogScale, IndexIsTheRoundedPowerOfTheBinCountWithinTheBins)
{
    struct Row
    {
        int bins;
        float position;
        int index;
    };
    // The index is the bin count raised to the position, rounded and held between 0 and the last
    // bin. For 512 bins at 0.25 that is 4.76, so 5; at -1 it is about 0.002, so 0. A single bin
    // gives 1, which is held to 0. Without bins the answer is -1, and a negative count gives the
    // same.
    const Row rows[] = {
        { 512, 0.25f, 5 },  // 4.76
        { 512, 0.6f, 42 },  // 42.2
        { 256, 0.6f, 28 },  // 27.9
        { 256, 0.25f, 4 },
        { 512, 0.1f, 2 },   // 1.87
        { 512, 0.0f, 1 },
        { 512, 1.0f, 511 }, // 512 lies beyond the last bin
        { 512, 2.0f, 511 },
        { 512, -1.0f, 0 },
        { 512, notANumber, 0 },
        { 1, 0.5f, 0 },
        { 0, 0.5f, -1 },
        { -4, 0.5f, -1 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::to_string (row.bins) + " bins at " + std::to_string (row.position));
        EXPECT_EQ (logScaledIndex (row.bins, row.position), row.index);
    }
}

//==============================================================================
TEST (AudioWaveFilter, BandIsComputedFromTheFirstFrameAndAppliesFromTheNext)
{
    struct Row
    {
        AudioFilterType type;
        float position;
        int bins;
        Band band;
        float hertz;
    };
    // A low pass runs from bin 1 up to the index, leaving out bin 0. A high pass starts at the
    // index and ends before the last bin, and a band pass uses the same range. At 0.9 over 512
    // bins the power is about 274.4, so the band starts at 274. The frequency depends on the
    // position alone: 0.25 gives 137 Hz for 512 and for 256 bins.
    const Row rows[] = {
        { AudioFilterType::lowPass, 0.25f, 512, { 1, 5 }, 137.0f },
        { AudioFilterType::highPass, 0.6f, 512, { 42, 511 }, 2028.0f },
        { AudioFilterType::bandPass, 0.6f, 512, { 42, 511 }, 2028.0f },
        { AudioFilterType::lowPass, 0.25f, 256, { 1, 4 }, 137.0f },
        { AudioFilterType::highPass, 0.6f, 256, { 28, 255 }, 2028.0f },
        { AudioFilterType::highPass, 0.9f, 512, { 274, 511 }, 20422.0f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::string (displayName (row.type)) + " at " + std::to_string (row.position) + " over "
                      + std::to_string (row.bins));
        auto filter = makeFilter (row.type, row.position);
        // With one level in all bins the root mean square is 0.5 for any band that is not empty,
        // so these rows check the timing and the band rather than the averaging.
        const std::vector<float> levels (static_cast<std::size_t> (row.bins), 0.5f);

        // The first frame only records the bin count; nothing is measured yet.
        frame (*filter, levels);
        EXPECT_EQ (levelOf (*filter), 0.0f);
        EXPECT_EQ (bandOf (*filter), row.band);
        EXPECT_EQ (onRenderQueue ([&] { return filter->bufferCount(); }), row.bins);
        EXPECT_EQ (onRenderQueue ([&] { return filter->positionInHz(); }), row.hertz);

        frame (*filter, levels);
        // The same frame again is now measured, because the band computed from the first one is in
        // place.
        EXPECT_FLOAT_EQ (levelOf (*filter), 0.5f);
    }
}

TEST (AudioWaveFilter, LevelIsTheRootMeanSquareOfTheBandOnly)
{
    // The low band over 512 bins is bins 1 to 4; everything around it is at full level.
    std::vector<float> levels (512, 1.0f);
    // The squares are 0.36, 0.64, 0.36 and 0.64, with a mean of 0.5. A plain average would give
    // 0.7 instead of about 0.707, and one extra bin at 1.0 would raise the result to about 0.775,
    // so both mistakes would show.
    levels[1] = 0.6f;
    levels[2] = 0.8f;
    levels[3] = 0.6f;
    levels[4] = 0.8f;

    auto filter = makeFilter (AudioFilterType::lowPass, 0.25f);
    // The first call sets the band and the second one measures.
    frame (*filter, levels);
    frame (*filter, levels);
    EXPECT_FLOAT_EQ (levelOf (*filter), std::sqrt (0.5f));
    EXPECT_FLOAT_EQ (envelopeOutputOf (*filter), std::sqrt (0.5f));
}

TEST (AudioWaveFilter, LevelIsClampedAndNotANumberReadsAsSilence)
{
    struct Row
    {
        float binLevel;
        float level;
    };
    // A level of 3 and an infinite one both end at 1. Not a number has to become 0 before it
    // reaches the envelope, which is checked as well.
    for (const auto& row : { Row { 3.0f, 1.0f }, Row { infinity, 1.0f }, Row { notANumber, 0.0f } })
    {
        SCOPED_TRACE (row.binLevel);
        // A new filter for each row, so that no level or envelope state is left from the row
        // before.
        auto filter = makeFilter (AudioFilterType::highPass, 0.6f);
        const std::vector<float> levels (512, row.binLevel);
        frame (*filter, levels);
        frame (*filter, levels);
        EXPECT_EQ (levelOf (*filter), row.level);
        EXPECT_EQ (envelopeOutputOf (*filter), row.level);
    }
}

TEST (AudioWaveFilter, NewBinCountMeasuresWithTheOldBandLimitedThenWithTheNewOne)
{
    auto filter = makeFilter (AudioFilterType::highPass, 0.6f);
    frame (*filter, std::vector<float> (512, 0.5f));
    frame (*filter, std::vector<float> (512, 0.5f));
    ASSERT_EQ (bandOf (*filter), (Band { 42, 511 }));

    // Bins 28 to 41 and the last bin stand out, so each band gives its own level.
    std::vector<float> levels (256, 0.5f);
    // These 14 bins lie in the new band but below the old one, and the last bin lies in the old
    // band once it is cut to 256 bins but not in the new one. Whichever band is used therefore
    // shows in the result.
    for (std::size_t i = 28; i < 42; ++i)
        levels[i] = 1.0f;
    levels[255] = 1.0f;

    frame (*filter, levels);
    // The old band { 42, 511 } is cut to the 256 bins that exist, which leaves 214 of them: 213 at
    // 0.5, adding 0.25 each, and the last one at 1. The level is about 0.503. Without the cut the
    // filter would read past the end of the frame.
    EXPECT_NEAR (levelOf (*filter), std::sqrt ((213.0 * 0.25 + 1.0) / 214.0), 1.0e-6); // bins 42 to 255

    EXPECT_EQ (bandOf (*filter), (Band { 28, 255 }));
    frame (*filter, levels);
    // The new band holds 227 bins: 14 at full level and 213 at 0.5. The last bin is left out
    // again, and the level is about 0.544.
    EXPECT_NEAR (levelOf (*filter), std::sqrt ((14.0 + 213.0 * 0.25) / 227.0), 1.0e-6); // bins 28 to 254
}

TEST (AudioWaveFilter, EmptyBandsMeasureNothingAndTheEnvelopeHoldsItsOutput)
{
    struct Row
    {
        std::size_t bins;
        float binLevel;
        float level;   // the measured level after the frame
        Band band;     // the band the frame leaves for the next one
    };
    // The rows are successive frames of one filter, so their order matters: each is measured with
    // the band of the row above, cut to its own bin count. Over 512 bins the position 0.1 gives
    // index 2, so only bin 1 is measured. Over 4 bins it gives 1, and the band is empty from then
    // on. The level then stays at 0.75 instead of falling to 0, whatever the later frames contain.
    const Row rows[] = {
        { 512, 0.25f, 0.0f, { 1, 2 } },   // the first frame only records the bin count
        { 512, 0.25f, 0.25f, { 1, 2 } },
        { 4, 0.75f, 0.75f, { 1, 1 } },    // still the old band, limited to four bins
        { 4, 0.5f, 0.75f, { 1, 1 } },     // the edge at bin 1 leaves nothing to measure
        { 0, 0.5f, 0.75f, { 1, -1 } },
        { 1, 0.5f, 0.75f, { 1, 0 } },
        { 1, 0.5f, 0.75f, { 1, 0 } },
    };
    auto filter = makeFilter (AudioFilterType::lowPass, 0.1f);
    for (std::size_t i = 0; i < std::size (rows); ++i)
    {
        SCOPED_TRACE ("frame " + std::to_string (i + 1));
        frame (*filter, std::vector<float> (rows[i].bins, rows[i].binLevel));
        EXPECT_EQ (levelOf (*filter), rows[i].level);
        EXPECT_EQ (envelopeOutputOf (*filter), rows[i].level);
        EXPECT_EQ (bandOf (*filter), rows[i].band);
    }

    // A filter that has seen nothing but empty frames stays at level 0 with the band { 0, 0 }, not
    // with the -1 that the index function gives for no bins.
    auto high = makeFilter (AudioFilterType::highPass, 0.6f);
    frame (*high, {});
    frame (*high, {});
    EXPECT_EQ (levelOf (*high), 0.0f);
    EXPECT_EQ (bandOf (*high), (Band { 0, 0 }));
}

//==============================================================================
TEST (AudioWaveFilter, PositionIsClampedWhenSetButNotWhenConstructed)
{
    // The constructor takes the position as it is, even below the 0.1 that setPosition enforces.
    EXPECT_EQ (makeFilter (AudioFilterType::lowPass, 0.05f)->position().get(), 0.05f);

    struct Row
    {
        float set;
        float stored;
    };
    // The stored range is 0.1 to 0.9. Infinities go to the nearer end, and not a number goes to
    // the lower one.
    const Row rows[] = {
        { 0.05f, 0.1f }, { 0.95f, 0.9f }, { 0.5f, 0.5f }, { notANumber, 0.1f }, { infinity, 0.9f }, { -infinity, 0.1f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.set);
        auto filter = makeFilter (AudioFilterType::highPass, 0.6f);
        std::vector<float> published;
        // Collects what the position publishes while the subscription is held. The checks do not
        // count the values: the last must be the stored one, and none may be infinite or not a
        // number, so the raw input must never go out before it is clamped.
        const auto subscription = filter->position().subscribe ([&] (float value) { published.push_back (value); });

        filter->setPosition (row.set);
        EXPECT_EQ (filter->position().get(), row.stored);
        ASSERT_FALSE (published.empty());
        EXPECT_EQ (published.back(), row.stored);
        for (const float value : published)
            EXPECT_TRUE (std::isfinite (value));

        // The band follows the stored position.
        frame (*filter, std::vector<float> (512, 0.5f));
        // A high pass starts at the index of its position, so a stored 0.9 must give 274 and a
        // stored 0.1 must give 2. A band taken from the unclamped value would differ.
        EXPECT_EQ (bandOf (*filter).first, logScaledIndex (512, row.stored));
        EXPECT_TRUE (std::isfinite (onRenderQueue ([&] { return filter->positionInHz(); })));
    }
}

TEST (AudioWaveFilter, NewPositionMovesTheBandBeforeTheNextFrame)
{
    auto filter = makeFilter (AudioFilterType::lowPass, 0.25f);
    frame (*filter, std::vector<float> (512, 0.5f));
    ASSERT_EQ (bandOf (*filter), (Band { 1, 5 }));

    // No frame follows the new position. The computation it schedules uses the bin count recorded
    // earlier, so the upper edge moves from 5 to 42 while the lower one stays at bin 1.
    filter->setPosition (0.6f);
    EXPECT_EQ (bandOf (*filter), (Band { 1, 42 }));
}

TEST (AudioWaveFilter, ComputationScheduledForAReleasedFilterIsSkipped)
{
    // Keeps the filter's memory after its release, so that a late write can be detected without
    // touching freed memory. It is declared outside the block because it is examined after the
    // filter is gone.
    KeptAllocation memory;
    {
        // Holds the render queue, so the computation scheduled by setPosition is still waiting
        // when the filter is released. Without the gate it could run first, and the test would
        // prove nothing.
        RenderQueueGate gate;
        auto filter = memory.make<AudioWaveFilter> (AudioFilterType::lowPass, 0.25f);
        filter->setPosition (0.4f);

        std::weak_ptr<AudioWaveFilter> watch = filter;
        // This drops the only owner in the test. Had the scheduled task held a strong reference,
        // the filter would live on and the weak pointer would not have expired.
        filter.reset();
        EXPECT_TRUE (watch.expired()) << "the scheduled computation keeps the filter alive";
    }
    // The gate has gone with the block above, so the waiting computation can run now. Draining
    // makes sure that it has been processed before the memory is examined.
    drainRenderQueue();

    // Gone before the computation ran: it wrote no band into it.
    EXPECT_TRUE (memory.released());
    EXPECT_TRUE (memory.untouchedSinceRelease()) << "the computation wrote into the released filter";
}

//==============================================================================
TEST (AudioWaveFilterCoding, EncodesPositionNameEnvelopeFlagAndType)
{
    struct Row
    {
        AudioFilterType type;
        const char* json;
    };
    // The dumped text is compared as a whole, so the order of the keys, the form of the numbers
    // and the spelling "treshold" are all part of the stored format. The name follows from the
    // type.
    const Row rows[] = {
        { AudioFilterType::lowPass, R"({"position":0.25,"name":"Low End","envelope":{"attack":0.0,"release":0.8,)"
                                    R"("fall_speed":0.1,"treshold":1.0},"is_envelope":true,"type":"lowPass"})" },
        { AudioFilterType::highPass, R"({"position":0.25,"name":"High End","envelope":{"attack":0.0,"release":0.8,)"
                                     R"("fall_speed":0.1,"treshold":1.0},"is_envelope":true,"type":"highPass"})" },
        { AudioFilterType::bandPass, R"({"position":0.25,"name":"Band Pass","envelope":{"attack":0.0,"release":0.8,)"
                                     R"("fall_speed":0.1,"treshold":1.0},"is_envelope":true,"type":"bandPass"})" },
    };
    for (const auto& row : rows)
        EXPECT_EQ (toJson (AudioWaveFilter (row.type, 0.25f)).dump(), row.json);
}

TEST (AudioWaveFilterCoding, DecodingClampsThePositionAndTakesTheEnvelope)
{
    // Decoding an envelope prints a line with its fall speed to stderr. The output is captured so
    // that it can be compared exactly.
    testing::internal::CaptureStderr();
    const auto filter = decodeJsonText<std::shared_ptr<AudioWaveFilter>> (R"({
        "position": 0.05, "name": "Low End", "is_envelope": false, "type": "bandPass",
        "envelope": {"attack": 0.5, "release": 0.25, "fall_speed": 0.3, "treshold": 0.4}})");
    const auto console = testing::internal::GetCapturedStderr();

    EXPECT_EQ (console, "Decoded envelope with 0.3\n");
    // The type comes from the "type" key, although the name in the text is the one a low pass is
    // written with.
    EXPECT_EQ (filter->type(), AudioFilterType::bandPass);
    // Decoding clamps 0.05 to 0.1, as setPosition does and the constructor does not.
    EXPECT_EQ (filter->position().get(), 0.1f);
    EXPECT_FALSE (filter->isEnvelope().get());
    EXPECT_EQ (filter->envelope()->attack().get(), 0.5f);
    EXPECT_EQ (filter->envelope()->fallSpeed().get(), 0.3f);
    EXPECT_EQ (filter->envelope()->treshold(), 0.4f);

    // The band is still computed from the first frame's bin count.
    frame (*filter, std::vector<float> (512, 0.5f));
    // The clamped position 0.1 over 512 bins gives index 2, so the band starts there.
    EXPECT_EQ (bandOf (*filter), (Band { 2, 511 }));
}

TEST (AudioWaveFilterCoding, AnyFailureIsTheFiltersTypeMismatch)
{
    // In order: the envelope flag is missing, the position is missing, the type is unknown, the
    // envelope lacks its fall speed, the envelope is missing, and the value is not an object.
    const char* texts[] = {
        R"({"position": 0.5, "type": "lowPass", "envelope": {"attack": 0, "release": 0.8, "fall_speed": 0.1, "treshold": 1}})",
        R"({"type": "lowPass", "is_envelope": true, "envelope": {"attack": 0, "release": 0.8, "fall_speed": 0.1, "treshold": 1}})",
        R"({"position": 0.5, "type": "sideways", "is_envelope": true, "envelope": {"attack": 0, "release": 0.8, "fall_speed": 0.1, "treshold": 1}})",
        R"({"position": 0.5, "type": "lowPass", "is_envelope": true, "envelope": {"attack": 0, "release": 0.8, "treshold": 1}})",
        R"({"position": 0.5, "type": "lowPass", "is_envelope": true})",
        R"("lowPass")",
    };
    for (const auto* text : texts)
    {
        SCOPED_TRACE (text);
        try
        {
            decodeJsonText<std::shared_ptr<AudioWaveFilter>> (text);
            // Reached only when decoding did not throw.
            ADD_FAILURE() << "decoded";
        }
        catch (const DecodingError& error)
        {
            // Whatever went wrong inside, the caller sees the same kind and text, so the message
            // does not tell which key failed. The text is compared literally.
            EXPECT_EQ (error.kind(), DecodingError::Kind::typeMismatch);
            EXPECT_EQ (error.description(), "Wrong type for AudiowaveFile");
        }
    }
}

} // namespace
} // namespace qv::test
