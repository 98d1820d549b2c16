/*
 * Runs one output window from construction to its single close. The constructor sizes the content,
 * hands it to the window and listens to its mouse events, so that keys and double-clicks can
 * switch full screen. The close button, the manager and the destructor all reach disappear(),
 * whose closed flag lets the hiding and the state update happen once; the close button then passes
 * the window to the manager.
 */
#include "ui/screens/ExternalScreenWindow.h"

#include "plugin/appstate/AppState.h"
#include "ui/screens/WindowManager.h"

#include <utility>

namespace qv {

ExternalScreenWindow::ExternalScreenWindow (WindowManager& owner, std::unique_ptr<juce::Component> content,
                                            std::weak_ptr<AppState> appState)
    : juce::DocumentWindow ("Quorvela External Screen", juce::Colours::black,
                            juce::DocumentWindow::closeButton | juce::DocumentWindow::minimiseButton),
      manager (owner),
      uiState (std::move (appState))
{
    setUsingNativeTitleBar (true);
    setResizable (true, false);
    setWantsKeyboardFocus (true);

    // An empty component stands in for missing content, because the mouse listener below is added
    // through the content pointer.
    if (content == nullptr)
        content = std::make_unique<juce::Component>();
    content->setSize (contentWidth, contentHeight);
    // The window owns its content from here; sized from it, and laid out to fill it afterwards.
    setContentOwned (content.release(), true);
    // Double-clicks anywhere on the content reach the window.
    getContentComponent()->addMouseListener (this, true);
}

ExternalScreenWindow::~ExternalScreenWindow()
{
    if (auto* content = getContentComponent())
        content->removeMouseListener (this);
    disappear();
}

void ExternalScreenWindow::closeButtonPressed()
{
    if (closed)
        return;
    // Sets closed before the manager is told; windowClosed() calls disappear() again, and that
    // call returns at once.
    disappear();
    manager.windowClosed (*this);
}

void ExternalScreenWindow::disappear()
{
    if (closed)
        return;
    closed = true;
    setVisible (false);
    if (const auto state = uiState.lock())
        state->setDisplayingExternalScreen (false);
}

void ExternalScreenWindow::toggleFullScreen()
{
    // Fills the display the window is on; leaving restores the bounds it had before.
    setFullScreen (! isFullScreen());
}

bool ExternalScreenWindow::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Lower-casing accepts the key code in either case, and Shift is not excluded, so Shift+F
    // toggles too; Command+F goes on to the base class.
    const bool plainF = juce::CharacterFunctions::toLowerCase (static_cast<juce::juce_wchar> (key.getKeyCode())) == 'f'
                        && ! (mods.isCommandDown() || mods.isCtrlDown() || mods.isAltDown());
    if (plainF)
    {
        toggleFullScreen();
        return true;
    }
    if (key == juce::KeyPress::escapeKey && isFullScreen())
    {
        setFullScreen (false);
        return true;
    }
    return juce::DocumentWindow::keyPressed (key);
}

void ExternalScreenWindow::mouseDoubleClick (const juce::MouseEvent&)
{
    toggleFullScreen();
}

} // namespace qv
