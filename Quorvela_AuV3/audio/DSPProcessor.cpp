/*
 * Carries audio from whichever thread delivers it to band levels and spectrum levels. Incoming
 * buffers hop to the render queue, where each replaces the one before, so a tick analyses just the
 * newest. A tick first asks the sample feed, then, while active, maps the buffer to held levels,
 * measures both bands on them, steps the envelopes and passes their outputs to the receiver. The
 * spectrum levels cross to the main thread through the hand-over. Queued jobs hold the analyser
 * weakly, so one that runs after its end does nothing.
 */
#include "audio/DSPProcessor.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/RenderQueue.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace qv {

DSPProcessor::Filters DSPProcessor::makeDefaultFilters (EnvelopeGenerator::TimeSource envelopeClock)
{
    Filters pair;
    // The order matters: analyze takes index 0 as the low band and index 1 as the high band, and
    // fillMissingFilters picks its replacements by the same index.
    pair.push_back (std::make_shared<AudioWaveFilter> (AudioFilterType::lowPass, lowBandPosition, envelopeClock));
    pair.push_back (std::make_shared<AudioWaveFilter> (AudioFilterType::highPass, highBandPosition, envelopeClock));
    return pair;
}

DSPProcessor::DSPProcessor (Filters filters, MainQueue* queue)
    : mainQueue (queue != nullptr ? *queue : MainQueue::shared()),
      bands (std::move (filters))
{
    fillMissingFilters();
}

DSPProcessor::~DSPProcessor() = default;

void DSPProcessor::fillMissingFilters()
{
    // Nulls go first, so that the size counts usable filters and analyze can dereference the first
    // two unchecked. A list of null and X becomes X as the low band, with the default high-pass
    // added at index 1.
    std::erase (bands, nullptr);
    if (bands.size() >= 2)
        return;
    auto defaults = makeDefaultFilters();
    for (auto index = bands.size(); index < defaults.size(); ++index)
        bands.push_back (std::move (defaults[index]));
}

//==============================================================================
void DSPProcessor::receiveHostAudio (std::span<const std::byte> samples, float sampleRate)
{
    if (! active.load (std::memory_order_relaxed))
        active.store (true, std::memory_order_relaxed);

    // The job runs after this call returns, when the caller's span may no longer be valid, so it
    // needs bytes of its own.
    std::vector<std::byte> bytes (samples.begin(), samples.end());
    renderQueue().async ([weak = weak_from_this(), bytes = std::move (bytes), sampleRate]
    {
        if (const auto self = weak.lock())
            self->storeSamples (bytes, sampleRate);
    });
}

void DSPProcessor::receiveSamples (std::vector<float> samples, float sampleRate)
{
    // The lambda is mutable so that the captured samples can be moved on; otherwise they would be
    // copied.
    renderQueue().async ([weak = weak_from_this(), samples = std::move (samples), sampleRate]() mutable
    {
        if (const auto self = weak.lock())
            self->storeLastSamples (std::move (samples), sampleRate);
    });
}

void DSPProcessor::storeSamples (std::span<const std::byte> bytes, float sampleRate)
{
    // After a size change this stores an empty buffer, and ticks yield no levels until the next
    // one loads: going from 128 to 256 samples, the first 256 are dropped and the second are kept.
    latestSamples = levels.loadSamples (bytes);
    latestRate = sampleRate;
}

void DSPProcessor::storeLastSamples (std::vector<float> samples, float sampleRate)
{
    latestSamples = std::move (samples);
    latestRate = sampleRate;
}

void DSPProcessor::setLevelReceiver (std::weak_ptr<AudioLevelReceiver> receiver)
{
    // Assigned directly, without the hop setSampleFeed makes, so the call itself has to be on the
    // render queue, where analyze locks this pointer.
    levelReceiver = std::move (receiver);
}

//==============================================================================
void DSPProcessor::setGain (float newGain)
{
    // std::clamp would let a NaN through, as its comparisons with both limits are false.
    if (std::isnan (newGain))
        return;
    const float kept = std::clamp (newGain, 0.0f, 1.0f);
    renderGain.store (kept, std::memory_order_relaxed);
    publishedGain.set (kept);
}

void DSPProcessor::setEnvelopeClock (const EnvelopeGenerator::TimeSource& clock)
{
    envelopeClock = clock;
    timeBands();
}

void DSPProcessor::timeBands()
{
    for (const auto& band : bands)
        band->envelope()->setTimeSource (envelopeClock);
}

double DSPProcessor::envelopeTime (std::optional<double> tickSeconds) const
{
    if (envelopeClock)
        return envelopeClock();
    return tickSeconds.has_value() ? *tickSeconds : EnvelopeGenerator::steadySeconds();
}

//==============================================================================
void DSPProcessor::setSampleFeed (std::weak_ptr<SampleFeed> feed)
{
    renderQueue().async ([weak = weak_from_this(), feed = std::move (feed)]() mutable {
        if (const auto self = weak.lock())
            self->sampleFeed = std::move (feed);
    });
}

void DSPProcessor::render()
{
    renderAt (std::nullopt);
}

void DSPProcessor::renderTick (const RenderTick& tick)
{
    renderAt (tick.dueSeconds);
}

void DSPProcessor::renderAt (std::optional<double> tickSeconds)
{
    // Asked even while inactive and before the flag is read, so a feed that activates the analyser
    // here gets its analysis in the same tick.
    if (const auto feed = sampleFeed.lock())
        feed->feedAnalyser (*this);
    if (active.load (std::memory_order_relaxed))
        analyze (tickSeconds);
}

void DSPProcessor::analyze (std::optional<double> tickSeconds)
{
    // The hold writes the levels into the hand-over as it goes, so none are copied afterwards.
    const auto* spectrum = levels.update (latestSamples, latestRate, renderGain.load (std::memory_order_relaxed),
                                          &handover.renderLevels());
    // A rate change from 44100 to 48000 costs one tick: update stores the new rate and returns
    // null, and the next call finds it equal.
    if (spectrum == nullptr)
        return;

    // Both bands are measured before either envelope steps: the two measurements and then the
    // two steps do not wait on each other.
    auto& low = *bands[0]->envelope();
    auto& high = *bands[1]->envelope();
    const auto lowLevel = bands[0]->measure (*spectrum);
    const auto highLevel = bands[1]->measure (*spectrum);
    const double now = envelopeTime (tickSeconds);
    if (lowLevel.has_value())
        low.process (*lowLevel, now);
    if (highLevel.has_value())
        high.process (*highLevel, now);
    // A band without a measurement was not stepped, yet the receiver still gets both outputs.
    if (const auto receiver = levelReceiver.lock())
        receiver->setAudioLevels (low.envelopeRenderOutput(), high.envelopeRenderOutput());

    publishLevels();
}

void DSPProcessor::publishLevels()
{
    // A take still waiting on the main queue will carry these levels instead.
    if (handover.publish())
        mainQueue.post ([weak = weak_from_this()] {
            if (const auto self = weak.lock())
                self->handover.take();
        });
}

//==============================================================================
Json JsonCoder<DSPProcessor>::encode (const DSPProcessor& processor)
{
    Json object = Json::object();
    object["filters"] = JsonCoder<DSPProcessor::Filters>::encode (processor.filters());
    object["gain"] = encodeFinite (processor.gain().get(), DSPProcessor::defaultGain, "gain");
    return object;
}

void JsonCoder<DSPProcessor>::decodeInto (DSPProcessor& processor, const Json& json, const CodingPath& path)
{
    // A value that is no object fails as it is.
    requireObject (json, path);
    decodeGuarded<JsonCoder<DSPProcessor>> (path, [&] {
        auto filters = decodeMember<DSPProcessor::Filters> (json, "filters", path);
        const auto gain = decodeMemberIfPresent<float> (json, "gain", path);

        // Both members are decoded before the first assignment, so an unreadable gain leaves the
        // processor's filters as they were.
        processor.bands = std::move (filters);
        processor.fillMissingFilters();
        // Decoded followers start on the steady clock; an analyser on another clock times them.
        if (processor.envelopeClock)
            processor.timeBands();
        // An absent gain gives 0.4, and setGain brings one out of range back within it, so 1.5
        // becomes 1.
        processor.setGain (gain.value_or (DSPProcessor::defaultGain));
    });
}

} // namespace qv
