#pragma once

#include "platform/coding/JsonCoder.h"
#include "platform/dispatch/Signal.h"
#include "values/FloatValueRenderer.h"
#include "values/MinMaxValue.h"
#include "values/ModulationContext.h"
#include "values/ParameterSourceData.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace qv {

class LFOSlave;
class ProjectModulation;
class Sequencer;
class TrackModulation;

// The range of the effect input a float value drives: the input receives
// min + (max - min) x renderedValue. A plain value.
struct ISFParamScale
{
    float min = 0.0f;
    float max = 1.0f;

    bool operator== (const ISFParamScale&) const = default;
};

// The modulatable float parameter behind every numeric control: a manual value, an optional
// mapping to a modulation source with its own LFO or sequencer, range shaping, optional manual
// smoothing, and the value the render thread uses each frame. The mapping, modulators, flags
// and display belong to the main thread; the render side reads its own copies of them, written
// by render-queue blocks, and alone writes the input, rendered and manual values (atomics, so
// any thread may read them). Always held by std::shared_ptr; made by make, which places the value
// and its range stage side by side in the value pool.
class FloatValue final : public std::enable_shared_from_this<FloatValue>
{
public:
    // The default, input, rendered and displayed values all take the given value (0 when it is
    // not finite); the manual value starts at 0.
    explicit FloatValue (float initial = 0.0f);

    // A new value in the value pool, beside the values made before it, so that a frame updating
    // values in the order they were made walks memory in a row.
    static std::shared_ptr<FloatValue> make (float initial = 0.0f);

    FloatValue (const FloatValue&) = delete;
    FloatValue& operator= (const FloatValue&) = delete;

    // Identity, and the key of the control debounce.
    const Uuid& id() const noexcept { return mainSide->identity; }

    //==============================================================================
    // Main thread.

    // The mapping; none means the value is manual.
    const std::optional<ParameterSourceData>& map() const noexcept { return mainSide->mapping; }
    // Takes effect from the next frame on; creates the LFO or sequencer the new source needs
    // when the value has none yet. Modulators once made stay with the value.
    void setMap (std::optional<ParameterSourceData> newMap);

    const std::shared_ptr<LFOSlave>& lfo() const noexcept { return mainSide->oscillator; }
    void setLfo (std::shared_ptr<LFOSlave> newLfo);
    const std::shared_ptr<Sequencer>& sequencer() const noexcept { return mainSide->stepSequencer; }
    void setSequencer (std::shared_ptr<Sequencer> newSequencer);

    // The range-and-shaping stage, owned by this value.
    MinMaxValue& scale() noexcept { return *scaleStage; }
    const MinMaxValue& scale() const noexcept { return *scaleStage; }

    // What the controls show.
    FloatValueRenderer& manValRender() noexcept { return *mainSide->display; }
    const FloatValueRenderer& manValRender() const noexcept { return *mainSide->display; }

    // True from a control set until 50 ms after the last one.
    bool didChange() const noexcept { return mainSide->changing; }

    // The value resetToDefault restores: the constructing value, or the decoded default.
    std::optional<float> defaultValue() const noexcept { return mainSide->fallback; }

    // Readable from any thread, since effect scenes read it while rendering.
    ISFParamScale isfScaling() const noexcept { return inputRange.load (std::memory_order_relaxed); }
    // Bounds that are not finite are refused.
    void setIsfScaling (ISFParamScale newScaling);

    // Smoothing factor of the manual value, 0 = off; kept within 0..1 so the smoothing always
    // converges. A non-finite factor is refused. Turned on, it starts from the manual value as it
    // stands.
    float manualSmoothing() const noexcept { return smoothing.load (std::memory_order_relaxed); }
    void setManualSmoothing (float newSmoothing);

    // The entry for controls, MIDI and host automation: applies the value synchronously on the
    // render queue, then marks didChange for 50 ms. Never call it on the render queue. A
    // non-finite value is refused.
    void setValueFromControl (float newValue);
    // setValueFromControl with the default value, or with the current input without one.
    void resetToDefault();

    // The slot runs on the main thread after the mapping, a modulator or didChange changed.
    [[nodiscard]] Subscription subscribe (std::function<void()> slot) const;

    // Combines id, inputValue (with -0 and +0 alike) and the scale's id and readOutputValue.
    std::size_t hashValue() const noexcept;
    // Compares what the hash combines, the scale with its own equality.
    bool operator== (const FloatValue& other) const noexcept;

    //==============================================================================
    // Written on the render queue; readable from any thread.

    // The manual value as the render side sees it; the value of an unmapped parameter.
    float inputValue() const noexcept { return input.load (std::memory_order_relaxed); }
    // The value of this frame for everything that consumes the parameter.
    float renderedValue() const noexcept { return rendered.load (std::memory_order_relaxed); }
    // The last manual (or smoothed manual) value handed to the display.
    float manualValue() const noexcept { return manual.load (std::memory_order_relaxed); }

    //==============================================================================
    // Render queue only.

    // The per-frame step: the source's raw value, shaped when mapped, stored when it changed.
    // Either context may be null.
    void update (const TrackModulation* track, const ProjectModulation* project);

    // The raw value of the mapped source for this frame (the smoothed manual value while manual
    // smoothing is on); the fallback of a missing track or project otherwise. Always finite.
    float sourceValue (const TrackModulation* track, const ProjectModulation* project);

    // Runs the shaping stage, skipping the pass when its input is steady and settled.
    float applyScale (float raw);

    // The render half of a set: an unmapped, unsmoothed value changes at once.
    void applyInputValue (float newValue);

    // Whether the render side follows a mapping: the mapping as of the last render-queue hop.
    bool renderSideIsMapped() const noexcept { return route.mapped; }

private:
    // What a frame's step does, from the mapping and the manual smoothing as the render side
    // knows them: one test per value and frame instead of a test of each.
    enum class FrameStep : std::uint8_t
    {
        manual,
        mapped,
        smoothed,
        smoothedMapped
    };

    friend struct JsonCoder<FloatValue>;

    // What the render side needs of the mapping.
    struct Route
    {
        bool mapped = false;
        ParameterSource source = ParameterSource::audioUnit;
        std::int64_t channel = 0;
    };

    static Route routeOf (const std::optional<ParameterSourceData>& mapping) noexcept;
    // Render side, after the route or the smoothing changed.
    void refreshStep() noexcept;
    // The mapped source's raw value for this frame, always finite.
    float mappedSourceValue (const TrackModulation* track, const ProjectModulation* project);
    // The step of a value whose manual smoothing is on: the smoothed manual value, shaped when
    // mapped.
    float smoothedStep();

    // True when the mapping follows the lfo or sequencer source and the value has no such modulator.
    bool needsModulator (ParameterSource source) const noexcept;
    void createModulatorIfNeeded();
    float smoothedManualValue();
    float globalMacroValue (const ProjectModulation& project, std::int64_t channel) const noexcept;
    // The raw value of the sources read through the clock, a modulator, the macros or the echo
    // channels; kept out of line, away from the frame step of the sources read most.
    float otherSourceValue (const TrackModulation* track, const ProjectModulation* project);
    // Shows the rendered value on the main thread, once this hop arrives there.
    void showRenderedValue();
    void announce() const { mainSide->changed.emit(); }

    // What the main side owns: kept out of the object, so that the object holds little beyond
    // what a frame's render reads.
    struct MainSide
    {
        explicit MainSide (float initial);

        Uuid identity;
        std::optional<ParameterSourceData> mapping;
        std::shared_ptr<LFOSlave> oscillator;
        std::shared_ptr<Sequencer> stepSequencer;
        bool changing = false;
        std::optional<float> fallback;
        std::shared_ptr<FloatValueRenderer> display;
        mutable Signal<> changed;
    };

    // The render side, at the front of the object and in one cache line when the value is made in
    // the pool: a frame's update reads and writes these and, through the stage pointer, the
    // stage's pass state; the scene that takes the value reads its scaling. The main side writes
    // none of it per frame.
    Route route;
    FrameStep step = FrameStep::manual;
    std::atomic<float> smoothing { 0.0f };
    std::atomic<float> input;
    std::atomic<float> rendered;
    std::atomic<float> manual { 0.0f };
    float smoothValue = 0.0f;
    std::atomic<ISFParamScale> inputRange { ISFParamScale {} };
    // Made once with the value and never replaced; decoding fills it in place.
    std::shared_ptr<MinMaxValue> scaleStage;
    std::shared_ptr<LFOSlave> threadLfo;
    std::shared_ptr<Sequencer> threadSequencer;

    std::unique_ptr<MainSide> mainSide;

    static_assert (std::atomic<ISFParamScale>::is_always_lock_free);
};

//==============================================================================
// The frame step is inline: it runs for every value every frame, from the loops of the scenes.

namespace detail {

inline float finiteOrZero (float value) noexcept
{
    return std::isfinite (value) ? value : 0.0f;
}

// The raw values a source yields when the value has no track to read from.
inline constexpr float faderWithoutTrack = 1.0f;
inline constexpr float modWithoutTrack = 0.5f;

} // namespace detail

inline void FloatValue::update (const TrackModulation* track, const ProjectModulation* project)
{
    float next;
    if (step == FrameStep::mapped)
        next = applyScale (mappedSourceValue (track, project));
    else if (step == FrameStep::manual)
        next = inputValue();
    else
        next = smoothedStep();
    if (next != rendered.load (std::memory_order_relaxed))
        rendered.store (next, std::memory_order_relaxed);
}

inline float FloatValue::mappedSourceValue (const TrackModulation* track, const ProjectModulation* project)
{
    float raw;
    switch (route.source)
    {
        case ParameterSource::audioLow:  raw = project != nullptr ? project->audioLow() : 0.0f; break;
        case ParameterSource::audioHigh: raw = project != nullptr ? project->audioHigh() : 0.0f; break;
        case ParameterSource::fader:     raw = track != nullptr ? track->fader().renderedValue() : detail::faderWithoutTrack; break;
        default:                         raw = otherSourceValue (track, project); break;
    }
    // Sources outside this value (OSC, audio analysis, modulators) must not bring NaN or
    // infinity into the shaping and the rendered value.
    return detail::finiteOrZero (raw);
}

inline float FloatValue::applyScale (float raw)
{
    auto& stage = *scaleStage;
    if (stage.smoothedInput() == raw && stage.inputValue() == raw && stage.hasRendered())
        return stage.outputValue();

    stage.setInputValue (raw);
    stage.renderValue();
    return stage.outputValue();
}

} // namespace qv

// An object with "min" and "max", both required; a failure reaches the caller unchanged.
template <>
struct qv::JsonCoder<qv::ISFParamScale>
{
    static Json encode (const ISFParamScale& scaling);
    static ISFParamScale decode (const Json& json, const CodingPath& path);
};

// "id", "map" (when mapped), "scale", "lfo" (when there is one), "input_value", "sequencer"
// (when there is one), "isf_scaling", "default_value" (when there is one). An unreadable "map"
// decodes unmapped, and a bare source string is an older file's mapping on channel 0. Any other
// failure inside the object prints "Errror <error>" and throws typeMismatch
// "Wrong type for FloatValue".
template <>
struct qv::JsonCoder<qv::FloatValue>
{
    // Reads the input value through the render queue: never call it on the render queue.
    static Json encode (const FloatValue& value);
    // A new value to decode into, made where FloatValue::make places it.
    static std::shared_ptr<FloatValue> makeForDecoding() { return FloatValue::make(); }
    // Fills a new, not yet shared value; its rendered value stays 0 until the first update.
    static void decodeInto (FloatValue& value, const Json& json, const CodingPath& path);
};
