#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qv {

class AppState;
class WindowManager;

// One external output window: titled "Quorvela External Screen", content 600 × 300, closable,
// minimisable and resizable, with a native title bar so it can be dragged to any display. Its
// content fills it at every size. Full screen on the display it is on: the F key or a
// double-click toggles it, Escape leaves it. Closing it clears the UI state's
// displayingExternalScreen and hands the window back to its manager, which destroys it later.
// Message thread.
class ExternalScreenWindow final : public juce::DocumentWindow
{
public:
    static constexpr int contentWidth = 600;
    static constexpr int contentHeight = 300;

    ExternalScreenWindow (WindowManager& owner, std::unique_ptr<juce::Component> content, std::weak_ptr<AppState> appState);
    ~ExternalScreenWindow() override;

    // What the close button does: hides the window, clears displayingExternalScreen once and
    // tells the manager. Later calls do nothing.
    void closeButtonPressed() override;

    // Hides the window and clears displayingExternalScreen, without telling the manager (which
    // is the one asking). Does nothing after the first time.
    void disappear();

    void toggleFullScreen();
    bool keyPressed (const juce::KeyPress& key) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;

private:
    WindowManager& manager;
    std::weak_ptr<AppState> uiState;
    bool closed = false;
};

} // namespace qv
