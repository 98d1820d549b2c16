/*
 * Moves each external window through two lists: windows while it is open, then closedWindows until
 * it is destroyed. Both the close button and closeAll() go through windowClosed(), which hides the
 * window, adjusts the sleep inhibition and posts the destruction to the message loop. The
 * inhibition follows from whether windows is empty, so the list has to change before
 * updateSleepPrevention() is called.
 */
#include "ui/screens/WindowManager.h"

#include "platform/Console.h"
#include "ui/screens/ExternalScreenWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <string>
#include <utility>

namespace qv {

WindowManager::WindowManager (std::unique_ptr<SleepPreventionManager> sleepManager)
    : sleep (sleepManager != nullptr ? std::move (sleepManager) : std::make_unique<SleepPreventionManager>()),
      alive (std::make_shared<WindowManager*> (this))
{
}

WindowManager::~WindowManager()
{
    // Dropped first, so callbacks already posted, and those closeAll() posts next, find no manager
    // to lock and do nothing.
    alive.reset();
    closeAll();
    closedWindows.clear();
    sleep->allowSleep();
}

ExternalScreenWindow& WindowManager::openExternalScreen (ContentFactory makeContent, std::weak_ptr<AppState> appState)
{
    auto window = std::make_unique<ExternalScreenWindow> (*this, makeContent != nullptr ? makeContent() : nullptr,
                                                          std::move (appState));
    auto& opened = *window;
    windows.push_back (std::move (window));
    updateSleepPrevention();

    // No display is chosen: the window opens where the desktop places new windows.
    opened.centreWithSize (opened.getWidth(), opened.getHeight());
    opened.setVisible (true);
    opened.toFront (true);
    return opened;
}

void WindowManager::windowClosed (const ExternalScreenWindow& window)
{
    const auto found = std::find_if (windows.begin(), windows.end(),
                                     [&window] (const auto& held) { return held.get() == &window; });
    if (found == windows.end())
        return;

    // Taken out of the list but kept alive, since the call may come from the window's own
    // closeButtonPressed(), which is still running.
    auto closing = std::move (*found);
    windows.erase (found);
    closing->disappear();
    closedWindows.push_back (std::move (closing));

    updateSleepPrevention();
    consoleLine ("Window removed. Remaining windows: " + std::to_string (windows.size()));
    destroyClosedWindowsLater();
}

void WindowManager::updateSleepPrevention()
{
    if (windows.empty())
        sleep->allowSleep();
    else
        sleep->preventSleep();
}

void WindowManager::closeAll()
{
    // Each call erases the front entry, so the loop ends.
    while (! windows.empty())
        windowClosed (*windows.front());
    closedWindows.clear();
}

void WindowManager::destroyClosedWindowsLater()
{
    juce::MessageManager::callAsync ([weak = std::weak_ptr<WindowManager*> (alive)]
    {
        if (const auto manager = weak.lock())
            (*manager)->closedWindows.clear();
    });
}

} // namespace qv
