/*
 * Wraps an OpenProjectView in a natively framed window and routes the close button and Escape to
 * the view's cancel(), so that dismissing the window produces the same empty answer as the Cancel
 * button.
 */
#include "ui/filepanel/OpenProjectWindow.h"

#include "ui/controls/Theme.h"

#include <memory>

namespace qv {

OpenProjectWindow::OpenProjectWindow (const juce::String& title, const juce::File& initialFolder,
                                      const std::vector<std::filesystem::path>& recentPackages)
    : juce::DocumentWindow (title, Theme::windowBackground(), juce::DocumentWindow::closeButton)
{
    setLookAndFeel (&look);
    setUsingNativeTitleBar (true);
    setResizable (true, false);
    auto view = std::make_unique<OpenProjectView> (initialFolder, recentPackages);
    content = view.get();
    // The window owns its content from here, and is sized from it.
    setContentOwned (view.release(), true);
    setResizeLimits (560, 360, 4000, 3000);
}

OpenProjectWindow::~OpenProjectWindow()
{
    // The content must go while the look still exists: left to the base class, it would be deleted
    // after the look member is already destroyed.
    clearContentComponent();
    setLookAndFeel (nullptr);
}

void OpenProjectWindow::closeButtonPressed()
{
    content->cancel();
}

bool OpenProjectWindow::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        content->cancel();
        return true;
    }
    return juce::DocumentWindow::keyPressed (key);
}

} // namespace qv
