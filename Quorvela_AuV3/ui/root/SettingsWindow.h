#pragma once

#include "ui/controls/QuorvelaLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace qv {

class AppState;
class GlobalState;
class RenderManager;
class RenderSettings;
class SettingsWindows;

// One settings window, titled "Quorvela Settings", showing a SettingsView. It keeps the global
// state, whose settings it edits, alive while open, saves that state after every change made in
// the window, and holds the UI state weakly so it does not prolong that. Message thread.
class SettingsWindow final : public juce::DocumentWindow
{
public:
    SettingsWindow (SettingsWindows& owner, std::shared_ptr<GlobalState> state, RenderSettings& settings,
                    std::shared_ptr<RenderManager> renderManager, std::weak_ptr<AppState> appState);
    ~SettingsWindow() override;

    // Hides the window and hands it back to its owner, which destroys it later.
    void closeButtonPressed() override;

private:
    // The window's look; its content goes before it does.
    QuorvelaLookAndFeel look;
    SettingsWindows& windows;
    std::shared_ptr<GlobalState> globalState;
    std::weak_ptr<AppState> uiState;
};

// The settings windows of one plug-in instance. Every open() makes a new window; none is looked
// for or reused. They all close when their owner goes. Message thread.
class SettingsWindows
{
public:
    SettingsWindows();
    // Closes every window still open.
    ~SettingsWindows();

    SettingsWindows (const SettingsWindows&) = delete;
    SettingsWindows& operator= (const SettingsWindows&) = delete;

    // Opens a new window over the global state's render settings and render manager, and brings
    // it to the front even when another application is active.
    SettingsWindow& open (std::shared_ptr<GlobalState> state, std::weak_ptr<AppState> appState);

    // Opens a new window over the given render settings and render manager, and brings it to
    // the front even when another application is active. The global state, which owns the
    // settings, is kept alive by the window.
    SettingsWindow& open (std::shared_ptr<GlobalState> state, RenderSettings& settings,
                          std::shared_ptr<RenderManager> renderManager, std::weak_ptr<AppState> appState);

    // A window is closing: forgets it and destroys it from the message loop, outside its own
    // callbacks. A window it does not hold changes nothing.
    void windowClosed (const SettingsWindow& window);

    const std::vector<std::unique_ptr<SettingsWindow>>& openWindows() const noexcept { return windows; }

private:
    std::vector<std::unique_ptr<SettingsWindow>> windows;
    // Closed, hidden and waiting to be destroyed.
    std::vector<std::unique_ptr<SettingsWindow>> closedWindows;
    // Posted work holds this weakly and does nothing once the owner is gone.
    std::shared_ptr<SettingsWindows*> alive;
};

} // namespace qv
