/*
 * Drives the audio analyser by hand: sample blocks go in as host audio, a tick on the render queue
 * analyses the latest one, and pumping the main queue brings the levels to the main thread.
 * Results are read from the processor's magnitudes and from a receiver that logs the two band
 * levels. A new block size and a new rate each cost a round, so tests that need levels host and
 * tick twice. Envelope tests supply the time themselves, through tick times or a replaced clock.
 * The last tests cover the JSON form, its defaults and its errors.
 */
#include "audio/DSPProcessor.h"

#include "platform/coding/DecodingError.h"
#include "platform/dispatch/MainQueue.h"
#include "support/RenderQueue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace qv::test {
namespace {

// With blocks of 512 samples the bins are 48000 / 512 = 93.75 Hz apart, so the 60 Hz bass tone
// falls at the very bottom and 256 magnitudes reach up to half the rate.
constexpr float hostRate = 48000.0f;

// Every block starts at phase 0, so hosting the same block again gives identical input. At 48000 a
// tone of 1000 Hz repeats every 48 samples.
std::vector<float> sine (std::size_t count, double hertz, double amplitude, float rate = hostRate)
{
    std::vector<float> samples (count);
    for (std::size_t n = 0; n < count; ++n)
        samples[n] = static_cast<float> (amplitude * std::sin (2.0 * std::numbers::pi * hertz * static_cast<double> (n) / rate));
    return samples;
}

// A view, not a copy: it is valid only while the vector lives. A temporary passed to host() lasts
// until that call has returned.
std::span<const std::byte> bytesOf (const std::vector<float>& samples)
{
    return std::as_bytes (std::span (samples));
}

// What the analyser last handed on as the project's audio levels.
struct LevelLog final : AudioLevelReceiver
{
    void setAudioLevels (float newLow, float newHigh) noexcept override
    {
        low = newLow;
        high = newHigh;
        // The count tells a published level of 0 from no publication at all, which low and high
        // alone cannot.
        ++calls;
    }
    float low = 0.0f;
    float high = 0.0f;
    int calls = 0;
};

// An analyser as an instance holds it, with ticks run by hand on the render queue.
struct Analyser
{
    std::shared_ptr<DSPProcessor> processor = std::make_shared<DSPProcessor>();
    std::shared_ptr<LevelLog> log = std::make_shared<LevelLog>();

    Analyser()
    {
        // Set on the queue that also runs render(), so the receiver is not exchanged from another
        // thread during a tick.
        onRenderQueue ([this] { processor->setLevelReceiver (log); });
    }

    // Only delivers the block; nothing is analysed until a tick runs.
    void host (const std::vector<float>& samples) { processor->receiveHostAudio (bytesOf (samples), hostRate); }

    // One render tick, then the main queue's share of it.
    void tick()
    {
        // The order matters: magnitudes() changes on the main queue, so without the pump after it
        // a tick's levels would not be visible there.
        onRenderQueue ([this] { processor->render(); });
        MainQueue::shared().pump();
    }
};

TEST (Analyser, TheRenderLoopsTickTimesTheBandEnvelopes)
{
    // Two seconds of silence, then a loud bass tone: the low band's envelope jumps up as far as
    // the time between the ticks lets it.
    struct Case
    {
        const char* name;
        double firstDue;
        double step;
        bool rises;
    };
    // Read before any analyser exists, so 100 seconds earlier is surely before its envelopes
    // began.
    const double now = EnvelopeGenerator::steadySeconds();
    const Case cases[] = {
        { "ticks due before the envelopes began", now - 100.0, 0.0, false },
        { "ticks a frame apart", now + 1.0 / 60.0, 1.0 / 60.0, true },
    };
    const std::vector<float> silence (512, 0.0f);
    const auto bass = sine (512, 60.0, 0.8);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Analyser analyser;
        // This round uses up the block dropped for its new size and the tick that takes the new
        // rate, so the loop's blocks are analysed from the start.
        analyser.host (silence);
        analyser.tick();
        for (int frame = 0; frame < 123; ++frame)
        {
            // Frames 0 to 119 are the two seconds of silence at 60 frames a second; 120, 121 and
            // 122 carry the bass.
            analyser.host (frame < 120 ? silence : bass);
            // In the second case frame 120 is due 121/60, about 2.02 seconds, after now. In the
            // first the step is 0, so every tick has the same time and no time passes for the
            // envelopes.
            const RenderTick due { c.firstDue + c.step * frame };
            onRenderQueue ([&] { analyser.processor->renderTick (due); });
            MainQueue::shared().pump();
        }
        // Without this, the case that expects 0 would also pass if no level had ever been
        // published.
        ASSERT_GT (analyser.log->calls, 0);
        if (c.rises)
            EXPECT_GT (analyser.log->low, 0.9f);
        else
            EXPECT_EQ (analyser.log->low, 0.0f) << "the envelopes step by the ticks' times, not by the clock";
    }
}

TEST (Analyser, WithoutAudioTicksDoNothing)
{
    Analyser analyser;
    for (int frame = 0; frame < 3; ++frame)
        analyser.tick();
    EXPECT_FALSE (analyser.processor->isActive());
    EXPECT_TRUE (analyser.processor->magnitudes().empty());
    EXPECT_EQ (analyser.log->calls, 0);
}

TEST (Analyser, FirstHostBuffersOfANewSizeAndRateYieldNothingThenEveryTickPublishes)
{
    Analyser analyser;
    const auto block = sine (512, 1000.0, 0.5);

    analyser.host (block);
    EXPECT_TRUE (analyser.processor->isActive()) << "the first host buffer activates the analyser";
    // The buffer is taken in on the render queue; draining it makes sure that has happened before
    // the samples are looked at.
    drainRenderQueue();
    EXPECT_TRUE (onRenderQueue ([&] { return analyser.processor->lastSamples().empty(); })) << "dropped: the size changed from 128";

    analyser.tick();
    EXPECT_TRUE (analyser.processor->magnitudes().empty()) << "this tick takes the new rate";
    EXPECT_EQ (onRenderQueue ([&] { return analyser.processor->calculator().sampleRate(); }), hostRate);

    analyser.host (block);
    analyser.tick();
    // 512 samples give 512 / 2 = 256 levels.
    EXPECT_EQ (analyser.processor->magnitudes().size(), 256u);
    analyser.tick();
    EXPECT_EQ (analyser.processor->magnitudes().size(), 256u) << "a tick without a new buffer analyses the last one again";
    // Three ticks ran, but the first only took the rate, so two published.
    EXPECT_EQ (analyser.log->calls, 2);
}

TEST (Analyser, OnlyTheLastBufferBeforeATickIsAnalysed)
{
    Analyser analyser;
    analyser.host (sine (512, 100.0, 0.5));
    analyser.tick();

    // The blocks differ in pitch, and this one in loudness too, so levels from an earlier block or
    // from a mixture would not match.
    const auto third = sine (512, 9000.0, 0.9);
    analyser.host (sine (512, 300.0, 0.5));
    analyser.host (sine (512, 3000.0, 0.5));
    analyser.host (third);
    analyser.tick();

    // A second calculator does the same work outside the analyser. Its first result is thrown
    // away, as that call takes the new rate like the analyser's first tick; the second must match
    // exactly, since the same samples go through the same arithmetic.
    FFTCalculator expected (512);
    (void) expected.process (third, hostRate, DSPProcessor::defaultGain);
    EXPECT_EQ (analyser.processor->magnitudes(), *expected.process (third, hostRate, DSPProcessor::defaultGain));
}

TEST (Analyser, MainThreadTakesTheNewestTickAndKeepsItsCopyWhileTicksGoOn)
{
    Analyser analyser;
    const auto first = sine (512, 200.0, 0.5);
    const auto second = sine (512, 6000.0, 0.9);
    // The first tick takes the size and the rate; the second yields levels.
    analyser.host (first);
    analyser.tick();
    analyser.host (first);
    analyser.tick();
    // A copy, so it stays as it is when the processor's levels change.
    const auto taken = analyser.processor->magnitudes();
    ASSERT_EQ (taken.size(), 256u);

    // Ticks with no main-queue turn between them: the main thread's levels stay as taken.
    for (int frame = 0; frame < 3; ++frame)
    {
        analyser.host (frame == 0 ? second : first);
        // Calls render() directly because tick() would also pump the main queue, and the point is
        // that nothing is handed over until then.
        onRenderQueue ([&] { analyser.processor->render(); });
        EXPECT_EQ (analyser.processor->magnitudes(), taken) << "frame " << frame;
    }
    MainQueue::shared().pump();

    std::vector<float> newest;
    // The calculator belongs to the render side, so its levels are copied on the render queue.
    onRenderQueue ([&] { newest = analyser.processor->calculator().heldLevels(); });
    EXPECT_EQ (analyser.processor->magnitudes(), newest);
    // The last tick analysed the same block that gave the taken levels, so the difference comes
    // from the louder tone before it: levels carry over from tick to tick.
    EXPECT_NE (newest, taken);

    analyser.tick();
    EXPECT_EQ (analyser.processor->magnitudes(), analyser.processor->calculator().heldLevels()) << "a later tick is taken again";
}

TEST (Analyser, InactiveAnalyserKeepsItsLastLevels)
{
    Analyser analyser;
    const auto block = sine (512, 1000.0, 0.5);
    analyser.host (block);
    analyser.tick();
    analyser.host (block);
    analyser.tick();
    const auto published = analyser.processor->magnitudes();
    ASSERT_FALSE (published.empty());

    // Switched off on both sides of the new block, because a host buffer can activate the analyser
    // again. Without the second call the tick could analyse the 5000 Hz tone.
    analyser.processor->setIsActive (false);
    analyser.host (sine (512, 5000.0, 0.5));
    analyser.processor->setIsActive (false);
    analyser.tick();
    EXPECT_EQ (analyser.processor->magnitudes(), published);
}

// An analyser whose bands run on a clock that each tick moves by a 60th of a second.
struct TimedAnalyser : Analyser
{
    double now = 0.0;

    TimedAnalyser()
    {
        // The clock reads this object's member through the captured pointer, so a TimedAnalyser
        // must not be copied or moved and must outlive its processor's ticks.
        processor->setEnvelopeClock ([this] { return now; });
    }

    void frame (const std::vector<float>& block)
    {
        // Time moves before the tick, so each tick finds exactly 1/60 second more than the one
        // before, however fast the test runs.
        now += 1.0 / 60.0;
        host (block);
        tick();
    }
};

TEST (Analyser, BandEnvelopesRiseWithTheirBandAndFallWithTheRelease)
{
    TimedAnalyser analyser;
    const std::vector<float> silence (512, 0.0f);
    const auto bass = sine (512, 60.0, 0.8);

    for (int frame = 0; frame < 120; ++frame)
        analyser.frame (silence);
    EXPECT_EQ (analyser.log->low, 0.0f);

    // Attack 0: the low band's envelope jumps up within a frame or two of the onset; the tone
    // is in the low band's bins, the high band measures only its faint leakage.
    for (int frame = 0; frame < 3; ++frame)
        analyser.frame (bass);
    EXPECT_GT (analyser.log->low, 0.9f);
    // Both magnitudes are read in one turn of the render queue, so they belong to the same tick.
    const auto [lowLevel, highLevel] = onRenderQueue ([&] {
        return std::pair (analyser.processor->filters()[0]->rawMagnitude(), analyser.processor->filters()[1]->rawMagnitude());
    });
    EXPECT_GT (lowLevel, 5.0f * highLevel);
    // The logged value is the envelope's output, not the band's raw magnitude.
    EXPECT_FLOAT_EQ (analyser.log->low, onRenderQueue ([&] { return analyser.processor->filters()[0]->envelope()->envelopeRenderOutput(); }));

    // Release 0.8 of 600 ms: the output falls, never rises, and is near 0 after three seconds.
    float previous = analyser.log->low;
    // "Never rises" would hold for a level that stays put as well, so an actual fall is recorded
    // separately.
    bool fell = false;
    for (int frame = 0; frame < 180; ++frame)
    {
        analyser.frame (silence);
        // The small allowance is for float rounding.
        EXPECT_LE (analyser.log->low, previous + 1.0e-6f) << frame;
        fell = fell || analyser.log->low < previous;
        previous = analyser.log->low;
    }
    EXPECT_TRUE (fell);
    EXPECT_LT (analyser.log->low, 0.1f);
}

TEST (Analyser, BandsDecodedIntoATimedAnalyserRunOnItsClock)
{
    // The decoded followers start on the steady clock; the analyser's ticks time them by its own,
    // so three simulated seconds of silence let the low band fall as they would on any band.
    TimedAnalyser analyser;
    // Decodes a default analyser's JSON into one whose clock is already replaced: the bands are
    // exchanged while the clock has to stay in force.
    JsonCoder<DSPProcessor>::decodeInto (*analyser.processor, toJson (DSPProcessor()), {});
    drainRenderQueue();

    const std::vector<float> silence (512, 0.0f);
    for (int frame = 0; frame < 120; ++frame)
        analyser.frame (silence);
    for (int frame = 0; frame < 3; ++frame)
        analyser.frame (sine (512, 60.0, 0.8));
    EXPECT_GT (analyser.log->low, 0.9f);
    // These 180 frames take far less than three real seconds to run, so the level gets below 0.1
    // only if the new bands follow the simulated clock.
    for (int frame = 0; frame < 180; ++frame)
        analyser.frame (silence);
    EXPECT_LT (analyser.log->low, 0.1f);
}

TEST (Analyser, EveryAnalyserHasItsOwnDefaultBands)
{
    const DSPProcessor first;
    const DSPProcessor second;
    ASSERT_EQ (first.filters().size(), 2u);
    // Compares the pointers: a band shared between analysers would let a change in one reach the
    // other.
    EXPECT_NE (first.filters()[0], second.filters()[0]);
    EXPECT_NE (first.filters()[1], second.filters()[1]);
    EXPECT_EQ (first.filters()[0]->type(), AudioFilterType::lowPass);
    EXPECT_FLOAT_EQ (first.filters()[0]->position().get(), 0.25f);
    EXPECT_EQ (first.filters()[1]->type(), AudioFilterType::highPass);
    EXPECT_FLOAT_EQ (first.filters()[1]->position().get(), 0.6f);
    EXPECT_FLOAT_EQ (first.gain().get(), 0.4f);
}

TEST (Analyser, GainStaysWithinZeroAndOne)
{
    DSPProcessor processor;
    processor.setGain (0.7f);
    EXPECT_FLOAT_EQ (processor.gain().get(), 0.7f);
    processor.setGain (3.0f);
    EXPECT_FLOAT_EQ (processor.gain().get(), 1.0f);
    processor.setGain (-1.0f);
    EXPECT_FLOAT_EQ (processor.gain().get(), 0.0f);
    // NaN compares false with every bound, so a plain clamp would let it through; it has to end up
    // as 0.
    processor.setGain (std::nanf (""));
    EXPECT_FLOAT_EQ (processor.gain().get(), 0.0f);
}

//==============================================================================
std::string printedBy (const std::function<void()>& block)
{
    ::testing::internal::CaptureStderr();
    // The block must catch its own exceptions. One that escaped would skip the next line and leave
    // stderr captured, and googletest allows only one capture at a time.
    block();
    return ::testing::internal::GetCapturedStderr();
}

TEST (AnalyserCoding, WritesExactlyTheFiltersAndTheGain)
{
    DSPProcessor processor;
    processor.setGain (0.75f);
    const auto json = toJson (processor);
    ASSERT_TRUE (json.is_object());
    EXPECT_EQ (json.size(), 2u);
    EXPECT_EQ (json.begin().key(), "filters");
    ASSERT_EQ (json["filters"].size(), 2u);
    EXPECT_EQ (json["filters"][1]["type"], "highPass");
    // 0.75 is exact in binary, so the float reads back equal as a double; a gain such as 0.7f
    // would not.
    EXPECT_EQ (json["gain"], 0.75);

    const auto decoded = fromJson<std::shared_ptr<DSPProcessor>> (json);
    EXPECT_EQ (toJson (*decoded), json);
}

TEST (AnalyserCoding, GainIsOptionalAndMissingBandsAreFilledWithDefaults)
{
    DSPProcessor source;
    // Moved off the default 0.6, so the decoded band can be told from a filled-in one.
    source.filters()[1]->setPosition (0.7f);
    Json onlyHigh = toJson (source);
    onlyHigh["filters"].erase (0);
    onlyHigh.erase ("gain");

    const auto decoded = fromJson<std::shared_ptr<DSPProcessor>> (onlyHigh);
    EXPECT_FLOAT_EQ (decoded->gain().get(), 0.4f);
    ASSERT_EQ (decoded->filters().size(), 2u);
    // Bands keep their place in the list whatever their type, and defaults fill by position. The
    // lone high band comes first and the default for the second place is high as well, so this
    // analyser ends with two high bands.
    EXPECT_EQ (decoded->filters()[0]->type(), AudioFilterType::highPass);
    EXPECT_FLOAT_EQ (decoded->filters()[0]->position().get(), 0.7f);
    EXPECT_FLOAT_EQ (decoded->filters()[1]->position().get(), 0.6f) << "the default high band fills the second place";

    const auto empty = fromJson<std::shared_ptr<DSPProcessor>> (parseJson (R"({"filters": []})"));
    ASSERT_EQ (empty->filters().size(), 2u);
    EXPECT_EQ (empty->filters()[0]->type(), AudioFilterType::lowPass);
    drainRenderQueue();
}

// Three ways to fail: no filters, a gain that is not a number, filters that are not a list. All
// must give the same description.
TEST (AnalyserCoding, MissingFiltersOrABadGainFailAsWrongTypeForDSP)
{
    for (const char* text : { R"({"gain": 0.9})", R"({"filters": [], "gain": "loud"})", R"({"filters": 3})" })
    {
        SCOPED_TRACE (text);
        std::string printed;
        bool failed = false;
        // The exception is caught inside the block, so the captured output is always collected;
        // the flag then reports a decoding that did not fail.
        printed = printedBy ([&] {
            try
            {
                (void) fromJson<std::shared_ptr<DSPProcessor>> (parseJson (text));
            }
            catch (const DecodingError& error)
            {
                failed = true;
                EXPECT_EQ (error.description(), "Wrong type for DSP");
            }
        });
        EXPECT_TRUE (failed);
        EXPECT_TRUE (printed.starts_with ("Errror ")) << printed;
    }
}

} // namespace
} // namespace qv::test
