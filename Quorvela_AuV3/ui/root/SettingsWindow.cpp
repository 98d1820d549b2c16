/*
 * Creates settings windows and controls when they are destroyed. SettingsWindows owns each window
 * and lists it as open; a window whose close button is pressed hides itself and reports to its
 * owner, which moves it to a second list and empties that list from the message loop. The delay
 * matters because the report comes from inside the window's own callback. Each window gives its
 * content a save function that writes the global state.
 */
#include "ui/root/SettingsWindow.h"

#include "plugin/state/GlobalState.h"
#include "ui/controls/Theme.h"
#include "ui/root/SettingsView.h"

#include <stdexcept>

#include <algorithm>
#include <utility>

namespace qv {

SettingsWindow::SettingsWindow (SettingsWindows& owner, std::shared_ptr<GlobalState> state, RenderSettings& settings,
                                std::shared_ptr<RenderManager> renderManager, std::weak_ptr<AppState> appState)
    : juce::DocumentWindow ("Quorvela Settings",
                            Theme::windowBackground(),
                            juce::DocumentWindow::closeButton | juce::DocumentWindow::minimiseButton),
      windows (owner),
      globalState (std::move (state)),
      uiState (std::move (appState))
{
    setLookAndFeel (&look);
    setUsingNativeTitleBar (true);
    setResizable (true, false);
    // Each change the person makes goes to globalState.json at once, as the other settings do.
    auto saveState = [weakState = std::weak_ptr<GlobalState> (globalState)]() -> Result<void, std::string>
    {
        // The window holds the strong reference, so the content adds none of its own. A missing
        // state is reported like a failed write.
        const auto state = weakState.lock();
        if (state == nullptr || ! state->save())
            return failure ("The settings could not be saved to " + GlobalState::file().string() + ".");
        return {};
    };
    // The window owns its content from here, and is sized from it.
    auto link = globalState != nullptr ? globalState->linkKit() : nullptr;
    setContentOwned (std::make_unique<SettingsView> (settings, std::move (renderManager), std::move (saveState), std::move (link)).release(),
                     true);
}

SettingsWindow::~SettingsWindow()
{
    // The content goes first, while the look and the global state still exist. Left to the base
    // class, it would be destroyed after both, since members go before bases.
    clearContentComponent();
    setLookAndFeel (nullptr);
}

void SettingsWindow::closeButtonPressed()
{
    setVisible (false);
    // The window still exists when this returns, because its owner only moves it to another list.
    windows.windowClosed (*this);
}

SettingsWindows::SettingsWindows() : alive (std::make_shared<SettingsWindows*> (this)) {}

SettingsWindows::~SettingsWindows()
{
    // Expires the weak references in posted calls first, so one that runs later does not reach a
    // destroyed owner.
    alive.reset();
    closedWindows.clear();
    windows.clear();
}

SettingsWindow& SettingsWindows::open (std::shared_ptr<GlobalState> state, std::weak_ptr<AppState> appState)
{
    if (state == nullptr)
        throw std::invalid_argument ("The settings window needs a global state");
    // Both are read before state is moved from; the settings reference stays good because the
    // window keeps the state alive.
    auto& settings = state->renderSettings();
    auto manager = state->renderManager();
    return open (std::move (state), settings, std::move (manager), std::move (appState));
}

SettingsWindow& SettingsWindows::open (std::shared_ptr<GlobalState> state, RenderSettings& settings,
                                       std::shared_ptr<RenderManager> renderManager, std::weak_ptr<AppState> appState)
{
    // The reference is to the window itself, not to the vector's slot, so it survives the vector
    // growing. It ends once the window is closed and the message loop has run.
    auto& window = *windows.emplace_back (std::make_unique<SettingsWindow> (*this, std::move (state), settings,
                                                                            std::move (renderManager), std::move (appState)));
    window.centreWithSize (window.getWidth(), window.getHeight());
    window.setVisible (true);
    // The host, not the plug-in, is usually the active application.
    window.toFront (true);
    return window;
}

void SettingsWindows::windowClosed (const SettingsWindow& window)
{
    const auto found = std::find_if (windows.begin(), windows.end(),
                                     [&window] (const auto& held) { return held.get() == &window; });
    if (found == windows.end())
        return;

    // Ownership moves out before the erase, which would otherwise destroy the window in the middle
    // of its callback.
    closedWindows.push_back (std::move (*found));
    windows.erase (found);
    juce::MessageManager::callAsync ([weak = std::weak_ptr<SettingsWindows*> (alive)]
    {
        // Clears every waiting window at once: if two close before the loop runs, the first call
        // destroys both and the second finds an empty list.
        if (const auto owner = weak.lock())
            (*owner)->closedWindows.clear();
    });
}

} // namespace qv
