/*
 * Turns a clock phase into a float by stepping through a looped list of step values. For each
 * frame, frameValue() fetches the phase, value() scales and wraps it into the loop, and
 * stepValue() reads the step, remembers its value and start, and posts a changed current step to
 * the main queue. Settings reach the render pass through relaxed atomics, and each setter stores
 * before it emits, so a subscriber reads the new state.
 */
#include "values/Sequencer.h"

#include "platform/dispatch/MainQueue.h"
#include "values/GlobalTime.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

struct SequencerCoding
{
    static constexpr std::string_view mismatchDescription = "Wrong type for Sequencer";
    static constexpr std::string_view consoleTag = "Errror";
};

} // namespace

Sequencer::Sequencer()
{
    steps.reserve (defaultStepCount);
    for (int i = 0; i < defaultStepCount; ++i)
        steps.push_back (std::make_shared<SequencerStepValue> (0.0f));
}

int Sequencer::clampedLoopLength (std::int64_t requested) const noexcept
{
    // No steps count as one, because std::clamp needs an upper bound no lower than 1 and value()
    // divides by the length.
    const auto stepCount = std::max<std::int64_t> (1, static_cast<std::int64_t> (steps.size()));
    return static_cast<int> (std::clamp<std::int64_t> (requested, 1, stepCount));
}

void Sequencer::setActiveSteps (int newActiveSteps)
{
    loopLength.store (clampedLoopLength (newActiveSteps), std::memory_order_relaxed);
    changed.emit();
}

void Sequencer::setPaused (bool shouldPause)
{
    paused.store (shouldPause, std::memory_order_relaxed);
    changed.emit();
}

void Sequencer::setMoving (bool shouldMove)
{
    moving.store (shouldMove, std::memory_order_relaxed);
    changed.emit();
}

void Sequencer::setTimeSource (TimeSource newSource)
{
    // Reads the multiplier back to keep that half of the pair. The load and the store are separate
    // operations, so this and setMultiplier() must run on the same thread or one change could be
    // lost.
    wrapper.store ({ newSource, multiplier() }, std::memory_order_relaxed);
    changed.emit();
}

void Sequencer::setMultiplier (TimeMultiplier newMultiplier)
{
    wrapper.store ({ timeSource(), newMultiplier }, std::memory_order_relaxed);
    changed.emit();
}

void Sequencer::setCurrentStep (int newStep)
{
    playingStep.store (newStep, std::memory_order_relaxed);
    changed.emit();
}

Subscription Sequencer::subscribe (std::function<void()> onChange) const
{
    return changed.connect (std::move (onChange));
}

float Sequencer::frameValue (const GlobalTime* clock)
{
    const float phase = clock != nullptr ? clock->phase (timeWrapper().source) : 0.0f;
    return value (phase);
}

float Sequencer::value (float phase)
{
    // Paused output still goes through stepValue(), so a new value for the frozen step shows on
    // the next frame if that step is active.
    if (isPaused())
        return stepValue (currentStep());

    const auto length = static_cast<float> (activeSteps());
    float x = factor (timeWrapper().multiplier) * phase;
    // The step index below must come from a finite number.
    if (! std::isfinite (x))
        x = 0.0f;
    // With a loop of 8 steps, a scaled phase of 19.5 wraps to 3.5: halfway through step 3.
    x = std::fmod (x, length);

    const auto step = static_cast<int> (std::floor (x));
    // Must run before the glide is worked out, since it updates rendered and stepStart.
    const float v = stepValue (step);

    // The glide adds the share of the loop passed since the last active step began. At x = 3.5 in
    // a loop of 8, an active step 3 of value 0.5 gives 0.5 + 0.5 / 8 = 0.5625; if step 3 is
    // inactive and step 2 was the last active one, the share is 1.5 / 8.
    if (isMoving())
        return rendered + (x - stepStart) / length;
    return v;
}

float Sequencer::stepValue (int index)
{
    if (index < 0 || static_cast<std::size_t> (index) >= steps.size())
        return 0.0f;

    const auto& step = *steps[static_cast<std::size_t> (index)];
    // Leaves stepStart and the current step alone, so a glide runs on from the last active step.
    if (! step.isActive())
        return rendered;

    const float v = step.value();
    if (v != rendered)
        rendered = v;

    // Until the main queue has run the block, later frames on this step post it again.
    if (currentStep() != index)
    {
        // The weak pointer lets the sequencer be destroyed before the block runs; the block then
        // does nothing.
        MainQueue::shared().post ([weak = weak_from_this(), index] {
            if (auto sequencer = weak.lock())
                sequencer->setCurrentStep (index);
        });
    }

    stepStart = static_cast<float> (index);
    return v;
}

Json JsonCoder<Sequencer>::encode (const Sequencer& sequencer)
{
    // The moving flag and the current step are not written, and decoding leaves both untouched.
    Json object = Json::object();
    object["multiplier"] = toJson (sequencer.multiplier());
    object["time_source"] = toJson (sequencer.timeSource());
    object["active_steps"] = toJson (sequencer.activeSteps());
    object["step_values"] = toJson (sequencer.stepValues());
    object["is_paused"] = toJson (sequencer.isPaused());
    return object;
}

void JsonCoder<Sequencer>::decodeInto (Sequencer& sequencer, const Json& json, const CodingPath& path)
{
    decodeGuarded<SequencerCoding> (path, [&] {
        sequencer.setTimeSource (decodeMemberIfPresent<TimeSource> (json, "time_source", path).value_or (TimeSource::time));
        sequencer.setMultiplier (decodeMember<TimeMultiplier> (json, "multiplier", path));
        const auto requestedLength = decodeMember<std::int64_t> (json, "active_steps", path);

        std::vector<std::shared_ptr<SequencerStepValue>> steps;
        try
        {
            // The whole array is decoded before the first step is made, so the list is still empty
            // when the handler below tries step objects.
            for (const float value : decodeMember<std::vector<float>> (json, "step_values", path))
                steps.push_back (std::make_shared<SequencerStepValue> (value));
        }
        catch (const DecodingError&)
        {
            steps = decodeMember<std::vector<std::shared_ptr<SequencerStepValue>>> (json, "step_values", path);
        }
        // Must precede the clamp, which measures this list: a requested length of 20 with 16 steps
        // becomes 16.
        sequencer.steps = std::move (steps);

        // The loop length is clamped against the steps the file holds.
        sequencer.loopLength.store (sequencer.clampedLoopLength (requestedLength), std::memory_order_relaxed);
        sequencer.setPaused (decodeMember<bool> (json, "is_paused", path));
    });
}

} // namespace qv
