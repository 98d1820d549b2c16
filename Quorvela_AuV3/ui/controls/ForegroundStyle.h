#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qv {

// The text colour a container hands down to the controls inside it (a card's top bar, a
// sheet's body, a button's parent): the container sets the label colour on itself, and the text
// and icons inside look it up through their parents. Message thread.
namespace ForegroundStyle {

inline constexpr int colourId = juce::Label::textColourId;

// Sets the colour for everything inside the component.
inline void set (juce::Component& container, juce::Colour colour)
{
    container.setColour (colourId, colour);
}

// The colour set on the nearest of the component and its parents, or the fallback.
inline juce::Colour of (const juce::Component& component, juce::Colour fallback)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (c->isColourSpecified (colourId))
            return c->findColour (colourId);
    return fallback;
}

} // namespace ForegroundStyle

} // namespace qv
