/*
 * Turns a beat and two audio levels into the phases and effect times read through phase and time.
 * The host-time overload narrows the beat to float and passes it to the float overload, which
 * alone writes the clock fields. Some fields are computed afresh from the beat, while others add
 * to their previous value, so a second update in one frame would advance those twice.
 */
#include "values/GlobalTime.h"

#include <cmath>
#include <limits>

namespace qv {

GlobalTime::GlobalTime() = default;

void GlobalTime::update (float beat, float low, float high)
{
    const float b = std::isfinite (beat) ? beat : clock.lastTime;
    const float l = std::isfinite (low) ? low : 0.0f;
    const float h = std::isfinite (high) ? high : 0.0f;

    // The difference of two far-apart finite beats can still overflow; a step that large
    // carries no usable distance, so the audio clocks stand still for it.
    float d = b - clock.lastTime;
    if (! std::isfinite (d))
        d = 0.0f;
    // Stored only after d is taken, which needs the previous beat.
    clock.lastTime = b;

    clock.time = std::fmod (b * 0.00390625f, 1.0f);
    clock.continousTime = b * 0.03125f;
    clock.constantTime = std::fmod (clock.constantTime + 0.1f, 1.0f);

    clock.continousAudioLowTimeStatic = l * 0.01f * d;
    clock.continousAudioHighTimeStatic = h * 0.01f * d;

    // Built from the beat each time, so the push does not accumulate: beat 64, d 0.5 and level 1
    // give (1 + 64) / 32 = 2.03125.
    clock.isfContinousAudioLowTime = (l * 0.5f * (d * 4.0f) + b) * 0.03125f;
    clock.isfContinousAudioHighTime = (h * 0.5f * (d * 4.0f) + b) * 0.03125f;

    // Adds the increment computed just above. fmod keeps the sign, so a beat that jumps back can
    // leave the sum negative.
    clock.audioLowTimeStatic = std::fmod (clock.continousAudioLowTimeStatic + clock.audioLowTimeStatic, 1.0f);
    clock.audioHighTimeStatic = std::fmod (clock.continousAudioHighTimeStatic + clock.audioHighTimeStatic, 1.0f);

    clock.isfAudioLowTimeStatic += l * 0.5f * d;
    clock.isfAudioHighTimeStatic += h * 0.5f * d;
}

void GlobalTime::update (const BeatSource& beats, std::uint64_t hostTime, float low, float high)
{
    const double beat = beats.beatAtTime (hostTime, 4.0);

    // A beat beyond float's range has no float value; it counts as non-finite.
    const bool fits = std::isfinite (beat) && std::fabs (beat) <= static_cast<double> (std::numeric_limits<float>::max());
    // NaN makes the float overload reuse the previous beat.
    update (fits ? static_cast<float> (beat) : std::numeric_limits<float>::quiet_NaN(), low, high);
}

float GlobalTime::phase (TimeSource source) const noexcept
{
    switch (source)
    {
        case TimeSource::time:            return clock.time;
        // The sum of two wrapped parts can pass 1, so it wraps again: 0.75 + 0.5 gives 0.25.
        case TimeSource::audioLow:        return std::fmod (clock.time + clock.audioLowTimeStatic, 1.0f);
        case TimeSource::audioHigh:       return std::fmod (clock.time + clock.audioHighTimeStatic, 1.0f);
        case TimeSource::audioLowStatic:  return clock.audioLowTimeStatic;
        case TimeSource::audioHighStatic: return clock.audioHighTimeStatic;
        case TimeSource::timeConstant:    return clock.constantTime;
    }
    return clock.time;
}

float GlobalTime::time (TimeSource source, bool) const noexcept
{
    switch (source)
    {
        case TimeSource::time:            return clock.continousTime;
        case TimeSource::audioLow:        return clock.isfContinousAudioLowTime;
        case TimeSource::audioHigh:       return clock.isfContinousAudioHighTime;
        case TimeSource::audioLowStatic:  return clock.isfAudioLowTimeStatic;
        case TimeSource::audioHighStatic: return clock.isfAudioHighTimeStatic;
        // Wraps at 1, unlike the other cases here.
        case TimeSource::timeConstant:    return clock.constantTime;
    }
    return clock.continousTime;
}

} // namespace qv
