/*
 * Looks up the foreground colour handed down to a component, with the theme's as the fallback.
 */
#include "ui/controls/OptionalColorModifier.h"

#include "ui/controls/ForegroundStyle.h"
#include "ui/controls/Theme.h"

namespace qv {

juce::Colour inheritedForeground (const juce::Component& component)
{
    return ForegroundStyle::of (component, Theme::named (NamedColour::foreground));
}

} // namespace qv
