#pragma once

#include "support/ComponentTesting.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

namespace qv::testing {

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
