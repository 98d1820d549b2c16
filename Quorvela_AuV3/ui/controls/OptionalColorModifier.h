#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace qv {

// An optional colour override of a view's foreground: with a colour the content is drawn in it,
// without one the content keeps the foreground it inherits. A plain value; any thread.
struct OptionalColorModifier
{
    std::optional<juce::Colour> color;

    juce::Colour apply (juce::Colour inherited) const noexcept { return color.value_or (inherited); }
};

// The foreground a component inherits: the colour the nearest container hands down (see
// ForegroundStyle), else the theme's foreground. Message thread.
juce::Colour inheritedForeground (const juce::Component& component);

} // namespace qv
