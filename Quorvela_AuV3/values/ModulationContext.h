#pragma once

#include <atomic>

namespace qv {

class FloatValue;
class GlobalTime;
class ManualModSources;

// What a value reads each frame of the track that owns it: the track's fader and its three
// mod knobs. The project model's Track provides it. Render thread.
class TrackModulation
{
public:
    virtual ~TrackModulation() = default;

    virtual const FloatValue& fader() const = 0;
    virtual const FloatValue& mod1() const = 0;
    virtual const FloatValue& mod2() const = 0;
    virtual const FloatValue& mod3() const = 0;
};

// What a value reads each frame of the open project: its clock, its audio bass and highs levels
// and its macros. The project model's Project provides it. Render thread.
class ProjectModulation
{
public:
    virtual ~ProjectModulation() = default;

    virtual const GlobalTime& clock() const = 0;
    virtual const ManualModSources& modSources() const = 0;

    // The envelope levels of the analyser's first two bands; 0 until they are stored. Held here
    // rather than behind a virtual call: every value mapped to the audio reads one each frame.
    // Readable from any thread.
    float audioLow() const noexcept { return low.load (std::memory_order_relaxed); }
    float audioHigh() const noexcept { return high.load (std::memory_order_relaxed); }

protected:
    void storeAudioLevels (float newLow, float newHigh) noexcept
    {
        low.store (newLow, std::memory_order_relaxed);
        high.store (newHigh, std::memory_order_relaxed);
    }

private:
    std::atomic<float> low { 0.0f };
    std::atomic<float> high { 0.0f };
};

} // namespace qv
