#include "values/LFOSlave.h"

#include "platform/coding/JsonSchema.h"
#include "values/GlobalTime.h"

#include <cmath>
#include <random>

namespace qv {

namespace {

// One unit in the last place below the floats nearest to 2 pi and pi: the shapes are defined
// with these constants, so every build gives the same values to the bit.
constexpr float twoPi = 6.283185f;
constexpr float pi = 3.1415925f;

// atan (1 / 0.07): the peak of the smooth square's arctangent, so its result spans 0..1.
constexpr float smoothSquarePeak = 1.5009103f;

// A uniform draw from [0, 1) with 24 random bits. One generator per thread, seeded once,
// so the render thread makes no system call per draw.
float randomUnit()
{
    thread_local std::mt19937 generator { std::random_device {}() };
    return static_cast<float> (generator() >> 8) * 0x1p-24f;
}

struct LFOSlaveCoding
{
    static constexpr std::string_view mismatchDescription = "Wrong type for LLFO";
    static constexpr std::string_view consoleTag = "Errror";
};

} // namespace

LFOSlave::LFOSlave (LFOType type) : shape (type)
{
}

void LFOSlave::setType (LFOType newType)
{
    shape.store (newType, std::memory_order_relaxed);
    changed.emit();
}

void LFOSlave::setTimeSource (TimeSource newSource)
{
    wrapper.store ({ newSource, multiplier() }, std::memory_order_relaxed);
    changed.emit();
}

void LFOSlave::setMultiplier (TimeMultiplier newMultiplier)
{
    wrapper.store ({ timeSource(), newMultiplier }, std::memory_order_relaxed);
    changed.emit();
}

Subscription LFOSlave::subscribe (std::function<void()> onChange) const
{
    return changed.connect (std::move (onChange));
}

float LFOSlave::frameValue (const GlobalTime* clock)
{
    const auto current = timeWrapper();
    const float phase = clock != nullptr ? clock->phase (current.source) : 0.0f;
    const float x = std::fmod (phase * factor (current.multiplier), 1.0f);
    const float value = shapeValue (x);

    if (value != rendered)
        rendered = value;
    return value;
}

float LFOSlave::shapeValue (float x)
{
    switch (type())
    {
        case LFOType::sine:         return 0.5f * std::sin (x * twoPi) + 0.5f;
        case LFOType::ramp:         return x;
        case LFOType::triangle:     return x < 0.5f ? x + x : 1.0f - ((x - 0.5f) + (x - 0.5f));
        case LFOType::square:       return x >= 0.5f ? 1.0f : 0.0f;
        case LFOType::sampleHold:   return sampleAndHold (x);
        case LFOType::smoothsquare: return 0.5f * std::atan (std::sin (x * twoPi) / 0.07f) / smoothSquarePeak + 0.5f;
        case LFOType::staircase:    return std::floor (x * 5.0f) * 0.25f;
        case LFOType::bounce:       return std::fabs ((1.0f - x) * std::sin (x * pi * 3.5f));
        case LFOType::pulse:        return x > 0.5f ? 0.0f : std::exp (x * -20.0f + x * -20.0f);
    }
    return 0.0f;
}

float LFOSlave::sampleAndHold (float x)
{
    // Four draws per cycle: the first evaluation in the upper half of each quarter draws,
    // everything else holds the stored value.
    const float quarter = std::fmod (x * 4.0f, 1.0f);
    if (quarter < 0.5f)
    {
        sampled = false;
        return rendered;
    }
    if (! sampled)
    {
        sampled = true;
        return randomUnit();
    }
    return rendered;
}

Json JsonCoder<LFOSlave>::encode (const LFOSlave& lfo)
{
    Json object = Json::object();
    object["type"] = toJson (lfo.type());
    object["multiplier"] = toJson (lfo.multiplier());
    object["time_source"] = toJson (lfo.timeSource());
    return object;
}

void JsonCoder<LFOSlave>::decodeInto (LFOSlave& lfo, const Json& json, const CodingPath& path)
{
    decodeGuarded<LFOSlaveCoding> (path, [&] {
        const auto type = decodeMember<LFOType> (json, "type", path);
        const auto source = decodeMemberIfPresent<TimeSource> (json, "time_source", path).value_or (TimeSource::time);
        const auto multiplier = decodeMember<TimeMultiplier> (json, "multiplier", path);

        lfo.setType (type);
        lfo.setTimeSource (source);
        lfo.setMultiplier (multiplier);
    });
}

} // namespace qv
