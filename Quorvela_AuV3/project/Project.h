#pragma once

#include "values/GlobalTime.h"
#include "values/ManualModSources.h"
#include "values/ModulationContext.h"

#include <memory>

namespace qv {

// An open project, as far as its values read it: the clock, the audio bass and highs levels and
// the macros. The clock and the audio levels are render-thread state (the renderer advances the
// clock, the analyser writes the levels, each frame); the macros keep their own threading.
class Project final : public ProjectModulation
{
public:
    Project();

    const GlobalTime& clock() const noexcept override { return time; }
    GlobalTime& clock() noexcept { return time; }

    // The envelope levels of the analyser's first two bands; 0 until it writes them.
    float audioLow() const noexcept override { return low; }
    float audioHigh() const noexcept override { return high; }
    // Render thread, once per frame.
    void setAudioLevels (float newLow, float newHigh) noexcept;

    const ManualModSources& modSources() const noexcept override { return *macros; }
    ManualModSources& modSources() noexcept { return *macros; }

private:
    GlobalTime time;
    float low = 0.0f;
    float high = 0.0f;
    std::shared_ptr<ManualModSources> macros;
};

} // namespace qv
