#pragma once

#include "platform/coding/Uuid.h"
#include "platform/dispatch/Published.h"
#include "values/BeatSource.h"
#include "values/TimeSource.h"

#include <cstdint>

namespace qv {

// The beat-locked clock of one project, advanced once per rendered frame and stored in no file.
// The clock fields are render-thread state (written by update, read by the lookups there);
// speed is published on the main thread and no computation of the clock reads it.
class GlobalTime
{
public:
    GlobalTime();

    GlobalTime (const GlobalTime&) = delete;
    GlobalTime& operator= (const GlobalTime&) = delete;

    const Uuid& id() const noexcept { return identity; }

    // The host "speed" parameter divided by 100; 0.75 at start. Main thread.
    Published<float>& speed() noexcept { return speedSetting; }
    const Published<float>& speed() const noexcept { return speedSetting; }

    // Advances the clock by one frame from the beat and the bass and highs levels, in 32-bit
    // floats. A non-finite beat counts as the previous beat, a non-finite level as 0, so bad
    // input never reaches the clocks. Render thread.
    void update (float beat, float low, float high);

    // The beat of the source at the host time with quantum 4, narrowed to float, then update.
    void update (const BeatSource& beats, std::uint64_t hostTime, float low, float high);

    // The modulator phase of a source, in [0, 1) while the beat and audio clocks are not negative.
    float phase (TimeSource source) const noexcept;

    // The effect time of a source. Every caller passes isf as true; the result is the same
    // either way.
    float time (TimeSource source, bool isf) const noexcept;

    // Bar cycle: fmod (beat / 256, 1).
    float time() const noexcept { return clock.time; }
    // beat / 32, never wrapped.
    float continousTime() const noexcept { return clock.continousTime; }
    // Frame-counting cycle in [0, 1): one cycle every ten updates.
    float constantTime() const noexcept { return clock.constantTime; }
    // Running sums of level x 0.5 x beats elapsed, never wrapped.
    float isfAudioLowTimeStatic() const noexcept { return clock.isfAudioLowTimeStatic; }
    float isfAudioHighTimeStatic() const noexcept { return clock.isfAudioHighTimeStatic; }
    // Running sums of the latest increments, wrapped to one cycle.
    float audioLowTimeStatic() const noexcept { return clock.audioLowTimeStatic; }
    float audioHighTimeStatic() const noexcept { return clock.audioHighTimeStatic; }
    // The increments of the latest update: level x 0.01 x beats elapsed.
    float continousAudioLowTimeStatic() const noexcept { return clock.continousAudioLowTimeStatic; }
    float continousAudioHighTimeStatic() const noexcept { return clock.continousAudioHighTimeStatic; }
    // The continuous clock pushed ahead by the level.
    float isfContinousAudioLowTime() const noexcept { return clock.isfContinousAudioLowTime; }
    float isfContinousAudioHighTime() const noexcept { return clock.isfContinousAudioHighTime; }
    // The beat of the previous update.
    float lastTime() const noexcept { return clock.lastTime; }

private:
    struct Fields
    {
        float constantTime = 0.0f;
        float time = 0.0f;
        float continousTime = 0.0f;
        float isfAudioLowTimeStatic = 0.0f;
        float isfAudioHighTimeStatic = 0.0f;
        float audioLowTimeStatic = 0.0f;
        float audioHighTimeStatic = 0.0f;
        float continousAudioLowTimeStatic = 0.0f;
        float continousAudioHighTimeStatic = 0.0f;
        float isfContinousAudioLowTime = 0.0f;
        float isfContinousAudioHighTime = 0.0f;
        float lastTime = 0.0f;
    };

    Uuid identity = Uuid::random();
    Published<float> speedSetting { 0.75f };
    Fields clock;
};

} // namespace qv
