#pragma once

#include "ui/filepanel/OpenPanelLook.h"
#include "ui/filepanel/OpenProjectView.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qv {

// The open panel's window, titled as asked, showing an OpenProjectView. Its close button and
// Escape do what Cancel does. Message thread.
class OpenProjectWindow final : public juce::DocumentWindow
{
public:
    OpenProjectWindow (const juce::String& title, const juce::File& initialFolder,
                       const std::vector<std::filesystem::path>& recentPackages);
    ~OpenProjectWindow() override;

    OpenProjectView& view() noexcept { return *content; }

    void closeButtonPressed() override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    // The window's look; its content goes before it does.
    OpenPanelLook look;
    OpenProjectView* content = nullptr;
};

} // namespace qv
