#pragma once

#include "values/FloatValue.h"
#include "values/ManualModSources.h"
#include "values/ModulationContext.h"

#include <memory>

namespace qv {

// One track of a project, as far as its values read it: the fader and the three mod knobs that
// values mapped to those sources follow. The knobs are float values (main-side settings,
// render-side values) that the track owns for its whole life and updates each frame on the
// render thread before its chains render.
class Track final : public TrackModulation
{
public:
    // Which modulation sources the track uses.
    using Mods = TrackMods;

    static constexpr float defaultFader = 1.0f;
    static constexpr float defaultMod = 0.5f;

    Track();

    FloatValue& fader() noexcept { return *faderValue; }
    FloatValue& mod1() noexcept { return *mod1Value; }
    FloatValue& mod2() noexcept { return *mod2Value; }
    FloatValue& mod3() noexcept { return *mod3Value; }

    const FloatValue& fader() const noexcept override { return *faderValue; }
    const FloatValue& mod1() const noexcept override { return *mod1Value; }
    const FloatValue& mod2() const noexcept override { return *mod2Value; }
    const FloatValue& mod3() const noexcept override { return *mod3Value; }

private:
    std::shared_ptr<FloatValue> faderValue;
    std::shared_ptr<FloatValue> mod1Value;
    std::shared_ptr<FloatValue> mod2Value;
    std::shared_ptr<FloatValue> mod3Value;
};

} // namespace qv
