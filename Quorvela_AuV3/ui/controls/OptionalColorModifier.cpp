#include "ui/controls/OptionalColorModifier.h"

#include "ui/controls/Theme.h"

namespace qv {

juce::Colour inheritedForeground (const juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (c->isColourSpecified (juce::Label::textColourId))
            return c->findColour (juce::Label::textColourId);
    return Theme::named (NamedColour::foreground);
}

} // namespace qv
