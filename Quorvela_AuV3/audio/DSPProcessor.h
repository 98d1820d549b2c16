#pragma once

#include "audio/AudioLevelReceiver.h"
#include "audio/FFTCalculator.h"
#include "audio/LevelHandover.h"
#include "audio/SampleFeed.h"
#include "platform/coding/JsonCoder.h"
#include "platform/coding/Uuid.h"
#include "platform/dispatch/Published.h"
#include "render/loop/RenderSubscriber.h"
#include "values/AudioWaveFilter.h"
#include "values/EnvelopeGenerator.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace qv {

class MainQueue;

// The audio analyser of one plug-in instance. It keeps the latest buffer of the host's first
// input channel (or of the media player), and once per render tick turns it into spectrum levels,
// runs its low and high band filters with their envelope followers, hands the two envelope
// outputs to its level receiver (the connected project) and the levels to the main queue for the
// views. Samples, the calculator and the filters' processing belong to the render queue; gain,
// the filter settings and the published levels to the main thread; the two flags are atomic.
// Held by std::shared_ptr.
class DSPProcessor final : public RenderSubscriber, public std::enable_shared_from_this<DSPProcessor>
{
public:
    using Filters = std::vector<std::shared_ptr<AudioWaveFilter>>;

    static constexpr float defaultGain = 0.4f;
    // The buffer size the calculator starts sized for: the first host buffer of another size is
    // dropped while it re-sizes.
    static constexpr int initialSampleCount = 128;
    static constexpr float lowBandPosition = 0.25f;
    static constexpr float highBandPosition = 0.6f;

    // A new pair at every call, so no two analysers share a filter: a low-pass band at 0.25
    // (137 Hz) and a high-pass band at 0.6 (2028 Hz).
    static Filters makeDefaultFilters (EnvelopeGenerator::TimeSource envelopeClock = {});

    // With fewer than two filters the default pair fills the missing places, so the low and
    // high band always exist. Main thread; the main queue receives the published levels.
    explicit DSPProcessor (Filters filters = {}, MainQueue* mainQueue = nullptr);
    ~DSPProcessor() override;

    DSPProcessor (const DSPProcessor&) = delete;
    DSPProcessor& operator= (const DSPProcessor&) = delete;

    //==============================================================================
    // Any thread but the audio thread (the plug-in drains its audio tap and calls these).

    // One host render cycle's first input channel as bytes of 32-bit floats: marks the analyser
    // active and stores a copy for the next tick on the render queue. A cycle whose size differs
    // from the last is dropped while the calculator re-sizes.
    void receiveHostAudio (std::span<const std::byte> samples, float sampleRate);

    // A buffer from the media player or an offline render: stored as the latest buffer on the
    // render queue, without the host path's drop on a size change.
    void receiveSamples (std::vector<float> samples, float sampleRate);

    // Analysis runs on a tick only while active.
    bool isActive() const noexcept { return active.load (std::memory_order_relaxed); }
    void setIsActive (bool value) noexcept { active.store (value, std::memory_order_relaxed); }

    // True inside a host with an audio-unit model; the media player then never starts its own
    // audio engine.
    bool isAuv3() const noexcept { return insideHost.load (std::memory_order_relaxed); }
    void setIsAuv3 (bool value) noexcept { insideHost.store (value, std::memory_order_relaxed); }

    //==============================================================================
    // Main thread.

    // Gain of the level mapping, 0 to 1: every decibel value is raised by 60 x gain dB.
    const Published<float>& gain() const noexcept { return publishedGain; }
    // Kept within 0..1; a value that is not a number changes nothing.
    void setGain (float newGain);

    // The band filters: the first is the low band, the second the high band; only these two run.
    // Fixed for the analyser's life.
    const Filters& filters() const noexcept { return bands; }

    // The levels of the last analysed tick, one per bin, as the main queue last received them.
    const std::vector<float>& magnitudes() const noexcept { return handover.mainLevels(); }

    // Times every band's envelope follower by the clock (the steady clock when empty); for
    // renders on a simulated clock. Each tick reads it once for all the bands. Before the
    // analyser runs.
    void setEnvelopeClock (const EnvelopeGenerator::TimeSource& clock);

    //==============================================================================
    // Render queue.

    Uuid id() const override { return identity; }
    // Takes the sample feed's newest buffer, then runs analyze while active.
    void render() override;
    // The render loop's tick: as render, with the envelopes timed by the moment the tick was due
    // (unless an envelope clock is set), which saves reading the clock once a frame.
    void renderTick (const RenderTick& tick) override;
    // One tick's analysis of the latest buffer: levels, the two bands, the receiver, the views.
    // A tick that yields no levels (a new rate, no samples) changes nothing. Without a tick time
    // the envelopes read their clock.
    void analyze (std::optional<double> tickSeconds = std::nullopt);

    // The step of receiveHostAudio that runs on the render queue.
    void storeSamples (std::span<const std::byte> bytes, float sampleRate);
    // The step of receiveSamples that runs on the render queue.
    void storeLastSamples (std::vector<float> samples, float sampleRate);

    // Where the band levels go after each analysed tick; held weakly, empty for nowhere.
    void setLevelReceiver (std::weak_ptr<AudioLevelReceiver> receiver);

    // What hands over the newest buffer at the start of every tick (the media player); held
    // weakly, empty for none. Any thread but the render queue's; takes effect from the next tick.
    void setSampleFeed (std::weak_ptr<SampleFeed> feed);

    const std::vector<float>& lastSamples() const noexcept { return latestSamples; }
    float lastSampleRate() const noexcept { return latestRate; }
    const FFTCalculator& calculator() const noexcept { return levels; }

private:
    friend struct JsonCoder<DSPProcessor>;

    void fillMissingFilters();
    // Gives every band's follower the envelope clock, so that each measures its first frame
    // from a reading of that clock.
    void timeBands();
    void renderAt (std::optional<double> tickSeconds);
    // The time the envelopes step to: the envelope clock when one is set, else the tick's time,
    // else one reading of the steady clock.
    double envelopeTime (std::optional<double> tickSeconds) const;
    // Render queue: hands the levels a tick wrote into the hand-over to the main thread.
    void publishLevels();

    const Uuid identity = Uuid::random();
    MainQueue& mainQueue;
    std::atomic<bool> active { false };
    std::atomic<bool> insideHost { false };
    std::atomic<float> renderGain { defaultGain };
    Filters bands;
    // Set on the main thread before the analyser runs, read by the ticks; empty for the steady
    // clock.
    EnvelopeGenerator::TimeSource envelopeClock;

    // Main thread.
    Published<float> publishedGain { defaultGain };

    // The levels from the render queue's ticks to the main thread's views.
    LevelHandover handover;

    // Render queue.
    FFTCalculator levels { initialSampleCount };
    std::vector<float> latestSamples;
    float latestRate = 0.0f;
    std::weak_ptr<AudioLevelReceiver> levelReceiver;
    std::weak_ptr<SampleFeed> sampleFeed;
};

// {"filters", "gain"}: the filters in their own form, the gain optional on reading (0.4 when
// absent). A decoded list of fewer than two filters is filled with the default bands. Any failure
// prints "Errror <error>" and throws typeMismatch "Wrong type for DSP". Main thread.
template <>
struct JsonCoder<DSPProcessor>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for DSP";
    static constexpr std::string_view consoleTag = "Errror";

    static Json encode (const DSPProcessor& processor);
    // Into a processor that no tick has run yet.
    static void decodeInto (DSPProcessor& processor, const Json& json, const CodingPath& path);
};

} // namespace qv
