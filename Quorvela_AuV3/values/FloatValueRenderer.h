#pragma once

#include "platform/dispatch/Published.h"

namespace qv {

// What the controls of a float value show: its value as last handed over from the render side.
// Main thread only; only the float value writes it.
class FloatValueRenderer final
{
public:
    explicit FloatValueRenderer (float initial = 0.0f) : value (initial) {}

    FloatValueRenderer (const FloatValueRenderer&) = delete;
    FloatValueRenderer& operator= (const FloatValueRenderer&) = delete;

    Published<float> value;
};

} // namespace qv
