#pragma once

#include "render/mix/BlendMode.h"

namespace qv::test {

// One pixel with straight alpha, each channel 0..1.
struct Pixel
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;
};

// What the shader of a blend mode gives at one pixel, worked out on the CPU: the lower and upper
// pixels there, the dry/wet amount and the pixel's normalised position (0..1 from the bottom left).
Pixel referenceBlend (BlendMode mode, Pixel lower, Pixel upper, float dryWet, float x, float y);

} // namespace qv::test
