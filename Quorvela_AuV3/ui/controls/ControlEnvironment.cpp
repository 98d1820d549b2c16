/*
 * Supplies the default window-width lookup and clipboard writer that an environment uses unless
 * its owner replaces them.
 */
#include "ui/controls/ControlEnvironment.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qv {

std::optional<double> ControlEnvironment::defaultFirstWindowWidth()
{
    auto& desktop = juce::Desktop::getInstance();
    // Without this check the lookup below would dereference a missing component.
    if (desktop.getNumComponents() == 0)
        return std::nullopt;
    return static_cast<double> (desktop.getComponent (0)->getWidth());
}

void ControlEnvironment::systemCopyToClipboard (const std::string& text)
{
    juce::SystemClipboard::copyTextToClipboard (juce::String::fromUTF8 (text.c_str()));
}

} // namespace qv
