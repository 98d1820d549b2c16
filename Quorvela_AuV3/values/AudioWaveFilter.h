#pragma once

#include "platform/coding/EnumCoding.h"
#include "platform/coding/Uuid.h"
#include "platform/dispatch/Published.h"
#include "values/EnvelopeGenerator.h"

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace qv {

// Which side of its position a band filter takes of the spectrum.
enum class AudioFilterType
{
    lowPass,
    highPass,
    bandPass // measured like highPass
};

// One row of the filter type table: the type, its raw value (also its JSON form) and its name.
// A compile-time constant; read from any thread.
struct AudioFilterTypeInfo
{
    AudioFilterType type;
    std::string_view rawValue;
    std::string_view displayName;
};

inline constexpr std::array<AudioFilterTypeInfo, 3> audioFilterTypes { {
    { AudioFilterType::lowPass, "lowPass", "Low End" },
    { AudioFilterType::highPass, "highPass", "High End" },
    { AudioFilterType::bandPass, "bandPass", "Band Pass" },
} };

// "Low End", "High End" or "Band Pass".
std::string_view displayName (AudioFilterType type) noexcept;

template <>
struct JsonEnumCases<AudioFilterType>
{
    static constexpr std::string_view typeName = "AudioFilterType";
    static constexpr auto cases = [] {
        std::array<EnumCase<AudioFilterType>, audioFilterTypes.size()> rows {};
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i] = { audioFilterTypes[i].type, audioFilterTypes[i].rawValue };
        return rows;
    }();
};

// One band of the analyser's spectrum: it measures the band's level each frame and feeds it to
// its own envelope follower. position and isEnvelope belong to the main thread; the band indices
// and the measured level are written only on the render queue. Held by std::shared_ptr.
class AudioWaveFilter : public std::enable_shared_from_this<AudioWaveFilter>
{
public:
    static constexpr float defaultPosition = 0.25f;

    // The position is kept as given, unclamped; the band is computed when the first frame arrives.
    explicit AudioWaveFilter (AudioFilterType type = AudioFilterType::lowPass, float position = defaultPosition,
                              EnvelopeGenerator::TimeSource envelopeClock = {});

    AudioWaveFilter (const AudioWaveFilter&) = delete;
    AudioWaveFilter& operator= (const AudioWaveFilter&) = delete;

    // Identity; new at every construction and decoding.
    const Uuid& id() const noexcept { return identity; }
    AudioFilterType type() const noexcept { return filterType; }
    // The band's follower; replaced only while the filter is decoded.
    const std::shared_ptr<EnvelopeGenerator>& envelope() const noexcept { return follower; }

    //==============================================================================
    // Main thread.

    // The band edge on the logarithmic scale.
    const Published<float>& position() const noexcept { return bandPosition; }
    // Stores the position clamped to 0.1..0.9 (a value that is not a number becomes 0.1, so
    // nothing that is not finite is ever published) and recomputes the band on the render queue.
    void setPosition (float newPosition);

    // Saved and restored; the band's processing does not read it.
    const Published<bool>& isEnvelope() const noexcept { return envelopeFlag; }
    void setIsEnvelope (bool newValue) { envelopeFlag.set (newValue); }

    //==============================================================================
    // Render queue.

    // Measures one frame of per-bin levels (lowest frequency first) and steps the envelope.
    // A new bin count takes effect from the next frame.
    void process (std::span<const float> magnitudes);
    // The first half of process: the band's level of the frame (also kept as rawMagnitude), or
    // none when the band holds no bin of it, in which case the envelope does not step. An
    // analyser measures all its bands before it steps their envelopes, so the bands' work runs
    // side by side.
    std::optional<float> measure (std::span<const float> magnitudes);

    // The band as bin indices, first ..< end, for bufferCount bins.
    int firstIndex() const noexcept { return first; }
    int endIndex() const noexcept { return end; }
    int bufferCount() const noexcept { return bins; }
    // The band edge in hertz, round (20 x 2205 ^ position).
    float positionInHz() const noexcept { return edgeInHz; }
    // The band level of the last measured frame, 0..1.
    float rawMagnitude() const noexcept { return level; }

private:
    friend struct JsonCoder<AudioWaveFilter>;

    void scheduleComputeBand();
    void computeBand();

    Uuid identity = Uuid::random();
    AudioFilterType filterType;
    std::shared_ptr<EnvelopeGenerator> follower;

    // Main thread.
    Published<float> bandPosition;
    Published<bool> envelopeFlag { true };

    // Written with every published position, read by the render queue.
    std::atomic<float> renderPosition;

    // Render queue.
    int first = 0;
    int end = 0;
    int bins = 0;
    float edgeInHz = 0.0f;
    float level = 0.0f;
};

// {"position", "name", "envelope", "is_envelope", "type"}; "name" is written for readers and
// never read. Every failure is "Wrong type for AudiowaveFile". Stateless; the main thread decodes.
template <>
struct JsonCoder<AudioWaveFilter>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for AudiowaveFile";

    static Json encode (const AudioWaveFilter& filter);
    static void decodeInto (AudioWaveFilter& filter, const Json& json, const CodingPath& path);
};

} // namespace qv
