#pragma once

#include "ui/screens/SleepPreventionManager.h"

#include <functional>
#include <memory>
#include <vector>

namespace juce {
class Component;
}

namespace qv {

class AppState;
class ExternalScreenWindow;

// The external output windows of one UI state, and the screen-saver inhibition while any is
// open. Message thread.
class WindowManager
{
public:
    // Makes the content of a new window: the render view of the main renderer, not main (so it
    // shows the flip and split overlay).
    using ContentFactory = std::function<std::unique_ptr<juce::Component>()>;

    explicit WindowManager (std::unique_ptr<SleepPreventionManager> sleepManager = std::make_unique<SleepPreventionManager>());
    // Closes every window it still has and lets the screen saver run again.
    ~WindowManager();

    WindowManager (const WindowManager&) = delete;
    WindowManager& operator= (const WindowManager&) = delete;

    // Opens a window titled "Quorvela External Screen", 600 × 300, movable and resizable, with
    // the factory's content filling it; holds the inhibition; shows the window. The UI state's
    // displayingExternalScreen goes false when that window closes.
    ExternalScreenWindow& openExternalScreen (ContentFactory makeContent, std::weak_ptr<AppState> appState);

    // A window is closing (its close button, or closeAll): forgets it, updates the inhibition
    // and prints "Window removed. Remaining windows: <n>". A window it does not hold changes nothing.
    void windowClosed (const ExternalScreenWindow& window);

    // Holds the inhibition while a window is open, releases it otherwise.
    void updateSleepPrevention();

    // Closes every window, as its close button would, and destroys them at once. Not from inside
    // a window's own callback.
    void closeAll();

    const std::vector<std::unique_ptr<ExternalScreenWindow>>& externalWindows() const noexcept { return windows; }
    const SleepPreventionManager& sleepManager() const noexcept { return *sleep; }

private:
    // Destroys the closed windows from the message loop, never inside their own callbacks.
    void destroyClosedWindowsLater();

    std::unique_ptr<SleepPreventionManager> sleep;
    std::vector<std::unique_ptr<ExternalScreenWindow>> windows;
    // Closed, hidden and waiting to be destroyed.
    std::vector<std::unique_ptr<ExternalScreenWindow>> closedWindows;
    // Posted work holds this weakly and does nothing once the manager is gone.
    std::shared_ptr<WindowManager*> alive;
};

} // namespace qv
