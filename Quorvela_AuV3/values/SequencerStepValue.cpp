/*
 * Stores a step's value and active flag in atomics and announces each accepted change after the
 * store, so a subscriber reads the new state. Decoding sets both through the same setters.
 */
#include "values/SequencerStepValue.h"

#include <cmath>

namespace qv {

SequencerStepValue::SequencerStepValue (float value) : stepValue (std::isfinite (value) ? value : 0.0f)
{
}

bool SequencerStepValue::setValue (float newValue)
{
    // The value reaches the render output and the saved file, neither of which can hold NaN.
    if (! std::isfinite (newValue))
        return false;

    stepValue.store (newValue, std::memory_order_relaxed);
    changed.emit();
    return true;
}

void SequencerStepValue::setActive (bool shouldBeActive)
{
    active.store (shouldBeActive, std::memory_order_relaxed);
    changed.emit();
}

Subscription SequencerStepValue::subscribe (std::function<void()> onChange) const
{
    return changed.connect (std::move (onChange));
}

} // namespace qv

void qv::JsonSchema<qv::SequencerStepValue>::afterDecode (SequencerStepValue& step, const Json& object)
{
    const auto found = object.find ("is_active");
    // Only a boolean false switches the step off; a number 0 or a null leaves it active.
    step.setActive (found == object.end() || ! found->is_boolean() || found->get<bool>());
}
