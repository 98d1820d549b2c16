#pragma once

#include "platform/coding/JsonSchema.h"
#include "platform/coding/Uuid.h"
#include "platform/dispatch/Signal.h"

#include <atomic>
#include <functional>

namespace qv {

// One step of a sequencer: a value in 0..1 and whether it sounds. Set on the main thread by
// the step knobs; both fields are atomics that the render pass reads directly.
class SequencerStepValue
{
public:
    // A new, active step; a non-finite value starts at 0.
    explicit SequencerStepValue (float value = 0.0f);

    SequencerStepValue (const SequencerStepValue&) = delete;
    SequencerStepValue& operator= (const SequencerStepValue&) = delete;

    // New for every step, decoded ones included: it is not stored.
    const Uuid& id() const noexcept { return identity; }

    float value() const noexcept { return stepValue.load (std::memory_order_relaxed); }
    // An inactive step holds the previous active value over itself.
    bool isActive() const noexcept { return active.load (std::memory_order_relaxed); }

    // Main thread. A non-finite value is refused and the old one kept; returns whether it was taken.
    bool setValue (float newValue);
    void setActive (bool shouldBeActive);

    // Runs after every change of the value or the active flag, on the main thread.
    [[nodiscard]] Subscription subscribe (std::function<void()> onChange) const;

private:
    Uuid identity = Uuid::random();
    std::atomic<float> stepValue;
    std::atomic<bool> active { true };
    mutable Signal<> changed;
};

} // namespace qv

// {"value", "is_active"}: "value" required; an absent or unreadable "is_active" leaves the step
// active. Failures print "Errror <error>" and throw "Wrong type for SequencerValues".
template <>
struct qv::JsonSchema<qv::SequencerStepValue>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for SequencerValues";
    static constexpr std::string_view consoleTag = "Errror";
    static constexpr auto keys = std::tuple {
        key ("value", [] (const SequencerStepValue& step) { return step.value(); },
             [] (SequencerStepValue& step, float value) { step.setValue (value); }),
        writeOnlyKey ("is_active", [] (const SequencerStepValue& step) { return step.isActive(); }),
    };
    static void afterDecode (SequencerStepValue& step, const Json& object);
};
