#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

namespace qv::testing {

// Whether two colours agree channel by channel within the tolerance (alpha included).
inline bool colourNear (juce::Colour actual, juce::Colour expected, int tolerance = 6)
{
    const auto close = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };
    return close (actual.getRed(), expected.getRed()) && close (actual.getGreen(), expected.getGreen())
        && close (actual.getBlue(), expected.getBlue()) && close (actual.getAlpha(), expected.getAlpha());
}

// The pixels of the area brighter than the threshold in every channel.
inline int brightPixels (const juce::Image& image, juce::Rectangle<int> area, int threshold = 160)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (c.getRed() > threshold && c.getGreen() > threshold && c.getBlue() > threshold)
                ++count;
        }
    return count;
}

} // namespace qv::testing
