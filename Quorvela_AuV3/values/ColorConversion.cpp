#include "values/ColorConversion.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

float finiteOrZero (float value) noexcept
{
    return std::isfinite (value) ? value : 0.0f;
}

// The hue folded into [0, 1]: h - floor(h); 1 itself is taken as sector 0 below.
float wrappedHue (float hue) noexcept
{
    if (! std::isfinite (hue))
        return 0.0f;
    return hue - std::floor (hue);
}

} // namespace

RGB hsvToRGB (HSV hsv) noexcept
{
    const float h = wrappedHue (hsv.h);
    const float s = finiteOrZero (hsv.s);
    const float v = finiteOrZero (hsv.v);

    if (s == 0.0f)
        return { v, v, v };

    const float x = 6.0f * h;
    auto sector = static_cast<int> (x);
    float f = x - static_cast<float> (sector);
    if (sector >= 6)
    {
        sector = 0;
        f = 0.0f;
    }

    const float p = (1.0f - s) * v;
    const float q = (1.0f - f * s) * v;
    const float t = (1.0f - (1.0f - f) * s) * v;

    switch (sector)
    {
        case 0:  return { v, t, p };
        case 1:  return { q, v, p };
        case 2:  return { p, v, t };
        case 3:  return { p, q, v };
        case 4:  return { t, p, v };
        default: return { v, p, q };
    }
}

HSV rgbToHSV (RGB rgb) noexcept
{
    const float r = finiteOrZero (rgb.r);
    const float g = finiteOrZero (rgb.g);
    const float b = finiteOrZero (rgb.b);

    const float max = std::max ({ r, g, b });
    const float min = std::min ({ r, g, b });
    const float d = max - min;

    if (d == 0.0f)
        return { 0.0f, 0.0f, max };

    float h = 0.0f;
    if (max == r)
        h = ((g - b) / d + (g < b ? 6.0f : 0.0f)) / 6.0f;
    else if (max == g)
        h = ((b - r) / d + 2.0f) / 6.0f;
    else
        h = ((r - g) / d + 4.0f) / 6.0f;

    // Rounding can carry a hue just below 1 up to 1, which names the same colour as 0.
    if (h >= 1.0f)
        h = 0.0f;
    // Only negative components, which no colour control makes, leave max at 0 here.
    return { h, max != 0.0f ? d / max : 0.0f, max };
}

} // namespace qv
