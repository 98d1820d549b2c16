/*
 * Works out on the CPU the pixel that a blend mode should give, as a reference for the shaders. A
 * mode is first split into a base blend and a shape. Wipes pick one of the two pixels by position,
 * while the other shapes compute the base blend at full strength, composite it by alpha and then
 * fade it in by the dry/wet amount. Black-out modes add a second fade towards the upper pixel.
 */
#include "BlendReference.h"

#include <algorithm>
#include <cmath>

namespace qv::test {

namespace {

struct Colour
{
    float r, g, b;
};

Colour rgb (Pixel p) { return { p.r, p.g, p.b }; }

// The blend is a plain function pointer, so the lambdas passed in cannot capture anything.
Colour perChannel (Colour x, Colour y, float (*f) (float, float))
{
    return { f (x.r, y.r), f (x.g, y.g), f (x.b, y.b) };
}

float lerp (float from, float to, float t) { return from + (to - from) * t; }

Pixel lerp (Pixel from, Pixel to, float t)
{
    return { lerp (from.r, to.r, t), lerp (from.g, to.g, t), lerp (from.b, to.b, t), lerp (from.a, to.a, t) };
}

// W3C non-separable helpers.
float lum (Colour c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }
float lowest (Colour c) { return std::min ({ c.r, c.g, c.b }); }
float highest (Colour c) { return std::max ({ c.r, c.g, c.b }); }

// Brings a colour back into 0..1 by pulling its channels towards its luminosity, which stays the
// same. (1.2, 0.6, 0.6) has luminosity 0.78, so the factor is 0.22 / 0.42 and the result is about
// (1, 0.686, 0.686). With a luminosity within 0..1, neither divisor can be zero where it is used.
Colour clipColour (Colour c)
{
    const float l = lum (c);
    const float n = lowest (c);
    const float x = highest (c);
    auto scaleAround = [l] (Colour v, float factor) {
        return Colour { l + (v.r - l) * factor, l + (v.g - l) * factor, l + (v.b - l) * factor };
    };
    if (n < 0.0f)
        c = scaleAround (c, l / (l - n));
    if (x > 1.0f)
        c = scaleAround (c, (1.0f - l) / (x - l));
    return c;
}

// The weights in lum add up to 1, so adding d to each channel raises the luminosity by exactly d.
// The sum may leave 0..1, hence the clipping.
Colour setLum (Colour c, float l)
{
    const float d = l - lum (c);
    return clipColour ({ c.r + d, c.g + d, c.b + d });
}

// Stretches the channels so that the lowest becomes 0 and the highest s, with the middle one in
// proportion: (0.2, 0.4, 0.6) with s = 0.8 gives (0, 0.4, 0.8).
Colour setSat (Colour c, float s)
{
    const float n = lowest (c);
    const float x = highest (c);
    // A grey has no spread to stretch, and the division below would be by zero.
    if (x <= n)
        return { 0.0f, 0.0f, 0.0f };
    return { (c.r - n) * s / (x - n), (c.g - n) * s / (x - n), (c.b - n) * s / (x - n) };
}

// Takes the hue from the upper colour, and the saturation and luminosity from the lower.
// Luminosity is set last because setSat changes it.
Colour hueBlend (Colour lower, Colour upper)
{
    return setLum (setSat (upper, highest (lower) - lowest (lower)), lum (lower));
}

// W3C source-over with a blended colour, straight alpha.
Pixel composite (Pixel lower, Pixel upper, Colour blended)
{
    const float alpha = upper.a + lower.a * (1.0f - upper.a);
    // Both pixels are fully transparent here, and the channels below are divided by this alpha.
    if (alpha <= 0.0f)
        return { 0.0f, 0.0f, 0.0f, 0.0f };
    auto channel = [&] (float l, float u, float x) {
        // The blended colour counts as far as the lower pixel is opaque. Over a fully transparent
        // one the upper colour is used unblended.
        const float source = lerp (u, x, lower.a);
        return (upper.a * source + (1.0f - upper.a) * lower.a * l) / alpha;
    };
    return { channel (lower.r, upper.r, blended.r), channel (lower.g, upper.g, blended.g),
             channel (lower.b, upper.b, blended.b), alpha };
}

enum class Shape
{
    layer,
    blackOut,
    wipe
};

struct Recipe
{
    BlendMode base;
    Shape shape;
};

// Wipes and plain layers keep the mode itself as their base. A new black-out mode needs a row
// here, or the default treats it as a plain layer and fullBlend returns the lower pixel.
Recipe recipeOf (BlendMode mode)
{
    switch (mode)
    {
        case BlendMode::mixBO:        return { BlendMode::mix, Shape::blackOut };
        case BlendMode::maxBO:        return { BlendMode::max, Shape::blackOut };
        case BlendMode::alphaBlackBO: return { BlendMode::alphaBlack, Shape::blackOut };
        case BlendMode::diffBO:       return { BlendMode::diff, Shape::blackOut };
        case BlendMode::addBO:        return { BlendMode::add, Shape::blackOut };
        case BlendMode::subBO:        return { BlendMode::subtract, Shape::blackOut };
        case BlendMode::hueBO:        return { BlendMode::hue, Shape::blackOut };
        case BlendMode::sidesBO:      return { BlendMode::sides, Shape::blackOut };
        case BlendMode::centerBO:     return { BlendMode::center, Shape::blackOut };
        case BlendMode::left:
        case BlendMode::right:
        case BlendMode::top:
        case BlendMode::bottom:       return { mode, Shape::wipe };
        default:                      return { mode, Shape::layer };
    }
}

// The base mode at full strength.
Pixel fullBlend (BlendMode base, Pixel lower, Pixel upper, float x)
{
    const Colour l = rgb (lower);
    const Colour u = rgb (upper);
    switch (base)
    {
        case BlendMode::max:      return composite (lower, upper, perChannel (l, u, [] (float a, float b) { return std::max (a, b); }));
        case BlendMode::diff:     return composite (lower, upper, perChannel (l, u, [] (float a, float b) { return std::fabs (a - b); }));
        case BlendMode::add:      return composite (lower, upper, perChannel (l, u, [] (float a, float b) { return std::min (a + b, 1.0f); }));
        case BlendMode::subtract: return composite (lower, upper, perChannel (l, u, [] (float a, float b) { return std::max (a - b, 0.0f); }));
        case BlendMode::hue:      return composite (lower, upper, hueBlend (l, u));
        case BlendMode::mix:      return composite (lower, upper, u);
        case BlendMode::alphaBlack:
        {
            // Scales the upper alpha by its brightest channel: black becomes fully transparent,
            // and an opaque (0.5, 0.2, 0) gets alpha 0.5. The colour itself is left as it is.
            Pixel keyed = upper;
            keyed.a = upper.a * highest (u);
            return composite (lower, keyed, u);
        }
        // Shows the upper pixel in the middle half, above 0.25 and below 0.75. The two limits
        // belong to sides, so the two modes together cover each x once.
        case BlendMode::center:   return std::fabs (x - 0.5f) < 0.25f ? composite (lower, upper, u) : lower;
        case BlendMode::sides:    return std::fabs (x - 0.5f) >= 0.25f ? composite (lower, upper, u) : lower;
        default:                  return lower;
    }
}

// Comparisons are strict, so an amount of 0 covers nothing for positions in 0..1. At 0.25, left
// covers x below 0.25 and right covers x above 0.75. As y counts from the bottom, top covers y
// above 0.75.
bool wipeCovers (BlendMode mode, float amount, float x, float y)
{
    switch (mode)
    {
        case BlendMode::left:   return x < amount;
        case BlendMode::right:  return x > 1.0f - amount;
        case BlendMode::top:    return y > 1.0f - amount;
        case BlendMode::bottom: return y < amount;
        default:                return false;
    }
}

} // namespace

Pixel referenceBlend (BlendMode mode, Pixel lower, Pixel upper, float dryWet, float x, float y)
{
    const float amount = std::clamp (dryWet, 0.0f, 1.0f);
    const auto recipe = recipeOf (mode);
    switch (recipe.shape)
    {
        case Shape::wipe:
            return wipeCovers (mode, amount, x, y) ? upper : lower;
        case Shape::layer:
            return lerp (lower, fullBlend (recipe.base, lower, upper, x), amount);
        case Shape::blackOut:
            // The amount is applied twice: at 0.5 the result is a quarter lower, a quarter blend
            // and half upper. At 0 it is the lower pixel, and at 1 the upper pixel alone, so the
            // lower one is blacked out.
            return lerp (lerp (lower, fullBlend (recipe.base, lower, upper, x), amount), upper, amount);
    }
    return lower;
}

} // namespace qv::test
