#pragma once

#include "platform/coding/JsonCoder.h"
#include "platform/dispatch/Signal.h"
#include "values/MainThreadRelay.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>

namespace qv {

// The range-and-shaping stage of a mapped float value: smoothing, inversion, threshold window,
// output range and a wrapping offset, all in 32-bit floats. The published settings belong to the
// main thread; their render copies and the pass state are written only on the render queue.
// Held by std::shared_ptr, which the deferred blocks hold weakly; made by make, in the value pool.
class MinMaxValue final : public std::enable_shared_from_this<MinMaxValue>
{
public:
    MinMaxValue();

    // A new stage in the value pool; a float value makes its own stage this way, right after
    // itself, so that the two lie side by side.
    static std::shared_ptr<MinMaxValue> make();

    MinMaxValue (const MinMaxValue&) = delete;
    MinMaxValue& operator= (const MinMaxValue&) = delete;

    const Uuid& id() const noexcept { return offFrame->identity; }

    //==============================================================================
    // Published settings, main thread. Each setter stores the value and then, on the render
    // queue and holding this object weakly, copies it to the render side and runs a pass.
    // A non-finite value is refused: the setting keeps its old value.

    // Output for a thresholded input of 0.
    float minValue() const noexcept { return offFrame->published.minValue; }
    // Output for a thresholded input of 1; below minValue the range runs backwards.
    float maxValue() const noexcept { return offFrame->published.maxValue; }
    // Edges of the window of the input that is rescaled to 0..1.
    float tresholdMin() const noexcept { return offFrame->published.tresholdMin; }
    float tresholdMax() const noexcept { return offFrame->published.tresholdMax; }
    // Added to the ranged value, which then wraps around 1.
    float offset() const noexcept { return offFrame->published.offset; }
    // Smoothing factors while the input rises and falls: 0 follows at once, near 1 barely moves.
    float smoothRise() const noexcept { return offFrame->published.smoothRise; }
    float smoothFall() const noexcept { return offFrame->published.smoothFall; }

    void setMinValue (float newValue);
    void setMaxValue (float newValue);
    void setTresholdMin (float newValue);
    void setTresholdMax (float newValue);
    void setOffset (float newValue);
    void setSmoothRise (float newValue);
    void setSmoothFall (float newValue);

    // The two switches are read by the render pass directly; readable from any thread.
    bool smoothingActive() const noexcept { return smoothing.load (std::memory_order_relaxed); }
    bool invertValue() const noexcept { return inverted.load (std::memory_order_relaxed); }
    // Takes effect with the next pass.
    void setSmoothingActive (bool shouldSmooth);
    // A pass follows on the render queue, so the output reflects the switch without a new input.
    void setInvertValue (bool shouldInvert);

    // The newest output of a pass, for display; readable from any thread.
    float readOutputValue() const noexcept { return latestOutput.load (std::memory_order_relaxed); }
    // Where the last thresholded value lies in the window, in input terms, clamped to 0..1.
    // Main thread: the threshold control draws it.
    float activeTresholdOutput() const noexcept;

    // The slot runs on the main thread after any published field changed, and after passes that
    // changed the output: at most one main-queue hop per value is on its way at a time.
    [[nodiscard]] Subscription subscribe (std::function<void()> slot) const;

    // Combines id and readOutputValue (with -0 and +0 alike). Main thread.
    std::size_t hashValue() const noexcept;
    // Compares what the hash combines, so equal values always hash alike. Main thread.
    bool operator== (const MinMaxValue& other) const noexcept;

    //==============================================================================
    // Render side: only on the render queue (or while no other thread can reach the object).

    // One shaping pass over inputValue. Inline: it runs for every mapped value every frame.
    void renderValue();

    // The raw value of the current pass, written by the owner before it runs the pass.
    float inputValue() const noexcept { return render.inputValue; }
    void setInputValue (float raw) noexcept { render.inputValue = raw; }
    float outputValue() const noexcept { return render.outputValue; }
    // The smoothing state: the smoothed input of the last pass. Readable from any thread: the
    // range editor shows it while the render thread runs passes.
    float smoothedInput() const noexcept { return shownSmoothedInput.load (std::memory_order_relaxed); }
    // The thresholded value (0..1) of the last pass.
    float tresholdOutput() const noexcept { return thresholded.load (std::memory_order_relaxed); }
    // True from the first pass on.
    bool hasRendered() const noexcept { return render.hasRendered; }

private:
    friend struct JsonCoder<MinMaxValue>;

    // The seven settings; one record serves as the published fields and as their render copies.
    struct Settings
    {
        float minValue = 0.0f;
        float maxValue = 1.0f;
        float tresholdMin = 0.0f;
        float tresholdMax = 1.0f;
        float offset = 0.0f;
        float smoothRise = 0.5f;
        float smoothFall = 0.5f;
    };

    // What a pass reads and writes. The settings appear as the pass uses them, with the widths of
    // the threshold window and of the output range worked out once per change of the settings.
    struct RenderState
    {
        float minValue = 0.0f;
        float rangeWidth = 1.0f;
        float tresholdMin = 0.0f;
        float windowWidth = 1.0f;
        float offset = 0.0f;
        float smoothRise = 0.0f;
        float smoothFall = 0.0f;
        float inputValue = 0.0f;
        float outputValue = 0.0f;
        float smoothedInput = 0.0f;
        bool hasRendered = false;
    };

    void setSetting (float Settings::*field, float newValue);
    // Brings the pass's copy of the settings in line with renderSettings.
    void takeRenderSettings() noexcept;
    // The pass itself; true when the output changed.
    bool shape() noexcept;
    // Queues the observers' announcement on the main thread.
    void tellObservers();
    void announce() const { offFrame->changed.emit(); }

    // The render copies of the settings and the main side's fields, which no frame touches: kept
    // out of the object, so that the object holds little beyond what a pass reads and writes.
    struct OffFrame
    {
        // Render side, touched only by passes that change the output while someone observes:
        // which main-thread batch tells the observers, so at most one hop per value is on its way
        // however many frames change the output meanwhile.
        MainThreadRelay::Ticket showTicket = 0;
        // Render side: the settings as the setters last handed them over. A new value does not
        // smooth until a rate is set: its render rates start at 0.
        Settings renderSettings { .smoothRise = 0.0f, .smoothFall = 0.0f };

        Uuid identity = Uuid::random();
        Settings published;

        mutable Signal<> changed;
    };

    // Everything a pass touches comes first, 64 bytes in a row: the pass runs for every mapped
    // value every frame, and with thousands of values none stays cached between frames. The main
    // side writes none of it per frame.
    RenderState render;
    // Read by the pass; set on the main side when the switches change.
    std::atomic<bool> smoothing { false };
    std::atomic<bool> inverted { false };
    // Written by the pass; read on the main side (the threshold control, the displayed output).
    std::atomic<float> thresholded { 0.0f };
    std::atomic<float> shownSmoothedInput { 0.0f };
    std::atomic<float> latestOutput { 0.0f };
    // How many main-side observers listen; written on the main thread, read by the pass.
    mutable std::atomic<int> observers { 0 };

    std::unique_ptr<OffFrame> offFrame;
};

//==============================================================================
namespace detail {

// Below 0 or not a number gives 0, above 1 gives 1.
inline float clampUnit (float value) noexcept
{
    if (! (value >= 0.0f))
        return 0.0f;
    return value < 1.0f ? value : 1.0f;
}

// The remainder of value / 1 with the sign of value, as std::fmod gives it; a value already
// inside (-1, 1) is its own remainder, which spares the library call for nearly every pass.
inline float remainderOfOne (float value) noexcept
{
    return value > -1.0f && value < 1.0f ? value : std::fmod (value, 1.0f);
}

} // namespace detail

inline bool MinMaxValue::shape() noexcept
{
    float x = render.inputValue;

    if (smoothing.load (std::memory_order_relaxed))
    {
        // A state poisoned by a non-finite input restarts from the input instead of staying stuck.
        const float previous = std::isfinite (render.smoothedInput) ? render.smoothedInput : x;
        const float rate = previous < x ? render.smoothRise : render.smoothFall;
        x = previous + (x - previous) * (1.0f - rate);
    }
    // The pass writes this cache line anyway, so the shared fields are stored without comparing.
    render.smoothedInput = x;
    shownSmoothedInput.store (x, std::memory_order_relaxed);

    const float v = inverted.load (std::memory_order_relaxed) ? 1.0f - x : x;
    const float t = detail::clampUnit ((v - render.tresholdMin) / render.windowWidth);
    thresholded.store (t, std::memory_order_relaxed);

    const float y = detail::clampUnit (render.minValue + t * render.rangeWidth);
    float out = render.offset + y;
    // The top of the range stays 1 rather than wrapping to 0; the remainder keeps the sign.
    if (out != 1.0f)
        out = detail::remainderOfOne (out);

    render.hasRendered = true;
    if (out == render.outputValue)
        return false;
    render.outputValue = out;
    return true;
}

inline void MinMaxValue::renderValue()
{
    if (! shape())
        return;

    latestOutput.store (render.outputValue, std::memory_order_relaxed);
    if (observers.load (std::memory_order_relaxed) > 0)
        tellObservers();
}

} // namespace qv

// "min_value", "max_value", "treshold_min", "treshold_max" (required), "invert_value",
// "smoothing_active", "smooth_rise", "smooth_fall", "offset", "id". A failure inside the object
// prints "MINMAX Decode Error <error>" and throws typeMismatch "Wrong type for MINMAX".
template <>
struct qv::JsonCoder<qv::MinMaxValue>
{
    static Json encode (const MinMaxValue& value);
    // Fills a new, not yet shared value: the render copies are written directly and one pass
    // runs at once, so the value is ready before any other thread can reach it.
    static void decodeInto (MinMaxValue& value, const Json& json, const CodingPath& path);
};
