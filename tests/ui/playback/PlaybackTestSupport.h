/*
 * Lets the playback tests recognise a drawn clip by its colour, comparing a sampled pixel with an
 * expected RGB triple.
 */
#pragma once

#include "platform/dispatch/MainQueue.h"
#include "platform/media/MediaTestFiles.h"
#include "support/JuceEnvironment.h"
#include "support/MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>

namespace qv::testing {

using Rgb = SolidColour;

// Inclusive on each channel and blind to alpha: an expected 200 accepts 188 to 212.
inline bool isNear (juce::Colour colour, Rgb expected, int tolerance = 12)
{
    return std::abs (colour.getRed() - expected[0]) <= tolerance && std::abs (colour.getGreen() - expected[1]) <= tolerance
        && std::abs (colour.getBlue() - expected[2]) <= tolerance;
}

} // namespace qv::testing
