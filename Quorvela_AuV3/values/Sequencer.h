#pragma once

#include "platform/coding/JsonCoder.h"
#include "platform/coding/Uuid.h"
#include "platform/dispatch/Signal.h"
#include "values/SequencerStepValue.h"
#include "values/TimeWrapper.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qv {

class GlobalTime;

// The step sequencer of one float value: plays the first activeSteps steps in a loop, counted
// by the phase of its time source times its multiplier. Settings are atomics set on the main
// thread and read by the render pass; renderedValue and lastStepStart are written on the render
// thread only; currentStep changes only on the main queue, posted there by the render pass.
class Sequencer : public std::enable_shared_from_this<Sequencer>
{
public:
    static constexpr int defaultStepCount = 16;

    // Sixteen active steps of value 0, eight of them in the loop, time source time at 1/16.
    Sequencer();

    Sequencer (const Sequencer&) = delete;
    Sequencer& operator= (const Sequencer&) = delete;

    // New for every sequencer, decoded ones included: it is not stored.
    const Uuid& id() const noexcept { return identity; }

    // The loop length, always within 1..number of steps (1 when there are none).
    int activeSteps() const noexcept { return loopLength.load (std::memory_order_relaxed); }
    // Freezes the output on the current step.
    bool isPaused() const noexcept { return paused.load (std::memory_order_relaxed); }
    // Glides within a step instead of jumping.
    bool isMoving() const noexcept { return moving.load (std::memory_order_relaxed); }
    TimeSource timeSource() const noexcept { return timeWrapper().source; }
    TimeMultiplier multiplier() const noexcept { return timeWrapper().multiplier; }
    // The (source, multiplier) pair the render pass reads, rebuilt by each setter below.
    TimeWrapper timeWrapper() const noexcept { return wrapper.load (std::memory_order_relaxed); }
    // The step that plays, for the editor; follows the render pass through the main queue.
    int currentStep() const noexcept { return playingStep.load (std::memory_order_relaxed); }
    // The steps, fixed from construction or decoding on.
    const std::vector<std::shared_ptr<SequencerStepValue>>& stepValues() const noexcept { return steps; }

    // Main thread; each announces the change to subscribers. A loop length outside
    // 1..number of steps is clamped into it, since the loop divides by it.
    void setActiveSteps (int newActiveSteps);
    void setPaused (bool shouldPause);
    void setMoving (bool shouldMove);
    void setTimeSource (TimeSource newSource);
    void setMultiplier (TimeMultiplier newMultiplier);
    void setCurrentStep (int newStep);

    // Runs after every change of a setting or of the current step, on the main thread.
    [[nodiscard]] Subscription subscribe (std::function<void()> onChange) const;

    // The value for a frame: value (phase) at the phase of the time source, 0 without a clock.
    // Render thread.
    float frameValue (const GlobalTime* clock);

    // The output at a phase: the step reached, held over inactive steps, gliding when moving,
    // frozen on the current step when paused. A non-finite phase counts as 0. Render thread.
    float value (float phase);

    // The contribution of step i: 0 outside the steps, the held value for an inactive step,
    // otherwise its value, which also becomes the held value and the current step. Render thread.
    float stepValue (int index);

    // The value of the last active step reached. Render thread.
    float renderedValue() const noexcept { return rendered; }
    // The index of the last active step reached; the glide is measured from it. Render thread.
    float lastStepStart() const noexcept { return stepStart; }

private:
    friend struct JsonCoder<Sequencer>;

    int clampedLoopLength (std::int64_t requested) const noexcept;

    Uuid identity = Uuid::random();
    std::atomic<int> loopLength { 8 };
    std::atomic<bool> paused { false };
    std::atomic<bool> moving { false };
    std::vector<std::shared_ptr<SequencerStepValue>> steps;
    std::atomic<TimeWrapper> wrapper { TimeWrapper { TimeSource::time, TimeMultiplier::x1024 } };
    std::atomic<int> playingStep { 0 };
    float rendered = 0.0f;
    float stepStart = 0.0f;
    mutable Signal<> changed;
};

// {"multiplier", "time_source", "active_steps", "step_values", "is_paused"}. "step_values" reads
// as plain numbers (active steps) or as step objects. Failures print "Errror <error>" and throw
// "Wrong type for Sequencer". Stateless; any thread.
template <>
struct JsonCoder<Sequencer>
{
    static Json encode (const Sequencer& sequencer);
    static void decodeInto (Sequencer& sequencer, const Json& json, const CodingPath& path);
};

} // namespace qv
