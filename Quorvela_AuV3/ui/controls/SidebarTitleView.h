#pragma once

#include "ui/controls/ButtonImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

namespace qv {

// The title row of a side panel: the title in bold on the leading side and an "xmark" icon button
// at the trailing end that runs onClose. Fills the width it is given. Message thread.
class SidebarTitleView : public juce::Component
{
public:
    SidebarTitleView (std::string title, std::function<void()> onClose);

    const std::string& title() const noexcept { return heading; }
    ButtonImage& closeButton() noexcept { return close; }
    int getIdealHeight() const;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    std::string heading;
    ButtonImage close;
};

} // namespace qv
