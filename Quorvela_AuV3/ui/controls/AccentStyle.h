#pragma once

#include "ui/controls/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qv {

// The accent colour a container hands down to the controls inside it (a chain item's card tints
// a layer's controls orange): the container sets it on itself, and the knobs, card bars and
// parameter cells inside look it up through their parents. Message thread.
namespace AccentStyle {

inline constexpr int colourId = 0x51a0c001;

inline void set (juce::Component& container, juce::Colour colour)
{
    container.setColour (colourId, colour);
}

// The accent set on the nearest of the component and its parents, or the program's accent.
inline juce::Colour of (const juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (c->isColourSpecified (colourId))
            return c->findColour (colourId);
    return Theme::accent();
}

} // namespace AccentStyle

} // namespace qv
