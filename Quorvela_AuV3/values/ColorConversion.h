#pragma once

namespace qv {

// Red, green and blue, each nominally 0..1. A plain value; any thread.
struct RGB
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;

    bool operator== (const RGB&) const = default;
};

// Hue (a fraction of the full circle), saturation and value, each nominally 0..1. A plain value.
struct HSV
{
    float h = 0.0f;
    float s = 0.0f;
    float v = 0.0f;

    bool operator== (const HSV&) const = default;
};

// Hue 1 gives the colour of hue 0. A hue outside 0..1 wraps round the circle and a non-finite
// component reads as 0, so modulated or hand-edited values always give a finite colour.
RGB hsvToRGB (HSV hsv) noexcept;

// Greys have hue and saturation 0; the hue lies in [0, 1). Non-finite components read as 0.
HSV rgbToHSV (RGB rgb) noexcept;

} // namespace qv
