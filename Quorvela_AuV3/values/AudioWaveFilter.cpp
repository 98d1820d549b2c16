#include "values/AudioWaveFilter.h"

#include "platform/Console.h"
#include "platform/VectorClones.h"
#include "platform/coding/JsonSchema.h"
#include "platform/dispatch/RenderQueue.h"
#include "values/LogScale.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace qv {

namespace {

constexpr float minimumPosition = 0.1f;
constexpr float maximumPosition = 0.9f;
// The band edge in hertz is lowestHz x hzRange ^ position: 20 Hz at 0, 44,100 Hz at 1.
constexpr float lowestHz = 20.0f;
constexpr float hzRange = 2205.0f;

float clampPosition (float position) noexcept
{
    if (! (position > minimumPosition))
        return minimumPosition;
    return position < maximumPosition ? position : maximumPosition;
}

// 0..1; not a number becomes 0.
float clampLevel (float level) noexcept
{
    if (! (level > 0.0f))
        return 0.0f;
    return level < 1.0f ? level : 1.0f;
}

// Partial sums kept apart by rootMeanSquare: independent lanes, so the compiler adds them as vectors
// instead of one long chain of dependent additions. 32 lanes make several independent vector sums
// even in the widest vectors, so no addition waits on the one before it.
constexpr std::size_t sumLanes = 32;

// Adds the upper half of the first 2 x width lanes onto the lower half, then the same for half the
// width, down to one lane. Each step has a fixed width, so the compiler adds it in vectors.
template <std::size_t width>
inline void foldLanes (std::array<float, sumLanes>& lanes) noexcept
{
    for (std::size_t lane = 0; lane < width; ++lane)
        lanes[lane] += lanes[lane + width];
    if constexpr (width > 1)
        foldLanes<width / 2> (lanes);
}

// The square root of the mean of the squares. The squares are summed lane by lane, the lanes then
// pairwise (each half onto the other, again vector additions), and the last squares that fill no
// run of lanes after them: the same order for every call and in every clone.
QV_VECTOR_CLONES
float rootMeanSquare (std::span<const float> levels) noexcept
{
    // Fewer squares than lanes add in order onto 0, as the lanes would give them.
    if (levels.size() < sumLanes)
    {
        float sumOfSquares = 0.0f;
        for (const float level : levels)
            sumOfSquares += level * level;
        return std::sqrt (sumOfSquares / static_cast<float> (levels.size()));
    }

    std::array<float, sumLanes> lanes {};
    std::size_t index = 0;
    for (; index + sumLanes <= levels.size(); index += sumLanes)
        for (std::size_t lane = 0; lane < sumLanes; ++lane)
            lanes[lane] += levels[index + lane] * levels[index + lane];

    foldLanes<sumLanes / 2> (lanes);
    float sumOfSquares = lanes[0];
    for (; index < levels.size(); ++index)
        sumOfSquares += levels[index] * levels[index];
    return std::sqrt (sumOfSquares / static_cast<float> (levels.size()));
}

} // namespace

std::string_view displayName (AudioFilterType type) noexcept
{
    for (const auto& each : audioFilterTypes)
        if (each.type == type)
            return each.displayName;
    return {};
}

AudioWaveFilter::AudioWaveFilter (AudioFilterType type, float position, EnvelopeGenerator::TimeSource envelopeClock)
    : filterType (type),
      follower (std::make_shared<EnvelopeGenerator> (std::move (envelopeClock))),
      bandPosition (position),
      renderPosition (position)
{
}

//==============================================================================
void AudioWaveFilter::setPosition (float newPosition)
{
    if (std::isfinite (newPosition))
    {
        renderPosition.store (newPosition, std::memory_order_relaxed);
        bandPosition.set (newPosition);
    }

    if (const float clamped = clampPosition (newPosition); clamped != bandPosition.get())
        setPosition (clamped);

    scheduleComputeBand();
}

void AudioWaveFilter::scheduleComputeBand()
{
    renderQueue().async ([weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->computeBand();
    });
}

//==============================================================================
void AudioWaveFilter::computeBand()
{
    const float position = renderPosition.load (std::memory_order_relaxed);
    edgeInHz = std::round (lowestHz * std::pow (hzRange, position));

    const int index = logScaledIndex (bins, position);
    if (filterType == AudioFilterType::lowPass)
    {
        // The first bin holds the constant part of the signal and is always left out.
        first = 1;
        end = index;
    }
    else
    {
        first = index;
        end = bins - 1;
    }
}

void AudioWaveFilter::process (std::span<const float> magnitudes)
{
    if (const auto measured = measure (magnitudes))
        follower->process (*measured);
}

std::optional<float> AudioWaveFilter::measure (std::span<const float> magnitudes)
{
    const int count = static_cast<int> (std::min<std::size_t> (magnitudes.size(), INT_MAX));
    if (count != bins)
    {
        // Runs after this frame, which still measures with the previous band.
        bins = count;
        scheduleComputeBand();
    }

    const int last = std::min (end, count);
    const int from = std::max (first, 0);
    if (last < 1 || from < 1 || from >= last)
        return std::nullopt;

    level = clampLevel (rootMeanSquare (magnitudes.subspan (static_cast<std::size_t> (from),
                                                            static_cast<std::size_t> (last - from))));
    return level;
}

//==============================================================================
Json JsonCoder<AudioWaveFilter>::encode (const AudioWaveFilter& filter)
{
    Json object = Json::object();
    object["position"] = encodeFinite (filter.position().get(), AudioWaveFilter::defaultPosition, "position");
    object["name"] = std::string (displayName (filter.type()));
    object["envelope"] = JsonCoder<std::shared_ptr<EnvelopeGenerator>>::encode (filter.envelope());
    object["is_envelope"] = filter.isEnvelope().get();
    object["type"] = JsonCoder<AudioFilterType>::encode (filter.type());
    return object;
}

void JsonCoder<AudioWaveFilter>::decodeInto (AudioWaveFilter& filter, const Json& json, const CodingPath& path)
{
    decodeGuarded<JsonCoder<AudioWaveFilter>> (path, [&] {
        const float position = decodeMember<float> (json, "position", path);
        const auto type = decodeMember<AudioFilterType> (json, "type", path);
        auto envelope = decodeMember<std::shared_ptr<EnvelopeGenerator>> (json, "envelope", path);
        const bool isEnvelope = decodeMember<bool> (json, "is_envelope", path);

        filter.follower = std::move (envelope);
        filter.envelopeFlag.set (isEnvelope);
        filter.filterType = type;
        filter.setPosition (position);

        consoleLine ("Decoded envelope with " + JsonCoder<float>::encode (filter.follower->fallSpeed().get()).dump());
    });
}

} // namespace qv
