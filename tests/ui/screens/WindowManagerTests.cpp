/*
 * Checks how external screen windows, their manager and the screen-saver switch work together,
 * using a switch that only records its calls. A manager takes one inhibition with its first window
 * and gives it back with its last. The inhibitor counts the managers holding it, switching the
 * screen saver off for the first and on again after the last. The tests compare the recorded calls
 * (false for off, true for on), the lines printed to stderr and the number of live contents, which
 * pins down the order of events as well as their outcome.
 */
#include "plugin/appstate/AppState.h"
#include "ui/screens/ExternalScreenWindow.h"
#include "ui/screens/ScreenSaverInhibitor.h"
#include "ui/screens/SleepPreventionManager.h"
#include "ui/screens/WindowManager.h"

#include "support/WindowTestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace qv {
namespace {

const auto* const windowEnvironment = ::testing::AddGlobalTestEnvironment (new test::WindowTestEnvironment());

// The newline at the end of the text adds no empty line: "a\nb\n" gives two entries, and empty
// text gives none, which is how a test sees that nothing was printed.
std::vector<std::string> linesOf (const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream (text);
    for (std::string line; std::getline (stream, line);)
        lines.push_back (line);
    return lines;
}

// Content that says when it is destroyed, which happens with its window.
struct TracedContent : juce::Component
{
    explicit TracedContent (std::shared_ptr<int> liveCount) : live (std::move (liveCount)) { ++*live; }
    ~TracedContent() override { --*live; }

    // Shared with the fixture, so the count can still be read after the content and its window are
    // gone.
    std::shared_ptr<int> live;
};

// A manager whose screen-saver switch records what it was told.
class WindowManagerTest : public ::testing::Test
{
protected:
    // The order of these members matters. They are destroyed from last to first, so a manager that
    // still has windows can release its inhibition while the inhibitor and the list of calls
    // exist.
    std::shared_ptr<std::vector<bool>> switchCalls = std::make_shared<std::vector<bool>>();
    ScreenSaverInhibitor screenSaver { [calls = switchCalls] (bool enabled) { calls->push_back (enabled); } };
    std::shared_ptr<int> liveContents = std::make_shared<int> (0);
    std::shared_ptr<AppState> appState = std::make_shared<AppState>();
    std::unique_ptr<WindowManager> manager = std::make_unique<WindowManager> (std::make_unique<SleepPreventionManager> (screenSaver));

    // The factory holds its own copy of the shared counter, so it does not depend on the fixture
    // when it is run.
    WindowManager::ContentFactory content()
    {
        return [live = liveContents] { return std::make_unique<TracedContent> (live); };
    }

    ExternalScreenWindow& open()
    {
        // The flag is raised here, ahead of opening, so that the tests can see a close clear it.
        appState->setDisplayingExternalScreen (true);
        return manager->openExternalScreen (content(), appState);
    }

    // The console lines that the action prints.
    template <class Action>
    std::vector<std::string> printed (Action&& action)
    {
        ::testing::internal::CaptureStderr();
        // Google Test allows one stderr capture at a time, so an action must not call printed
        // itself.
        action();
        return linesOf (::testing::internal::GetCapturedStderr());
    }
};

TEST_F (WindowManagerTest, TwoWindowsHoldOneInhibitionUntilTheLastCloses)
{
    ExternalScreenWindow* first = nullptr;
    ExternalScreenWindow* second = nullptr;
    // Two windows but one line: the second finds the inhibition already held and takes no other.
    EXPECT_EQ (printed ([&] { first = &open(); second = &open(); }),
               (std::vector<std::string> { "Enable sleep prevention 1" }));
    EXPECT_EQ (*switchCalls, std::vector<bool> { false });
    EXPECT_EQ (manager->sleepManager().assertionID(), 1u);
    EXPECT_EQ (manager->externalWindows().size(), 2u);

    EXPECT_EQ (printed ([&] { first->closeButtonPressed(); }),
               (std::vector<std::string> { "Window removed. Remaining windows: 1" }));
    EXPECT_EQ (*switchCalls, std::vector<bool> { false });
    EXPECT_EQ (manager->sleepManager().assertionID(), 1u);

    // The last close releases the inhibition before it reports the removal, so the order of the
    // two lines is part of the check.
    EXPECT_EQ (printed ([&] { second->closeButtonPressed(); }),
               (std::vector<std::string> { "Disable sleep prevention 1", "Window removed. Remaining windows: 0" }));
    EXPECT_EQ (*switchCalls, (std::vector<bool> { false, true }));
    EXPECT_EQ (manager->sleepManager().assertionID(), 0u);
    EXPECT_TRUE (manager->externalWindows().empty());

    // Opening again after all were closed inhibits again, under a new id.
    EXPECT_EQ (printed ([&] { open(); }), (std::vector<std::string> { "Enable sleep prevention 2" }));
    EXPECT_EQ (*switchCalls, (std::vector<bool> { false, true, false }));
}

TEST_F (WindowManagerTest, WindowIsTitledAndItsContentFillsIt)
{
    auto& window = open();
    EXPECT_EQ (window.getName(), "Quorvela External Screen");
    EXPECT_TRUE (window.isVisible());
    EXPECT_TRUE (window.isResizable());
    EXPECT_NE (window.getDesktopWindowStyleFlags() & juce::ComponentPeer::windowHasCloseButton, 0);
    EXPECT_NE (window.getDesktopWindowStyleFlags() & juce::ComponentPeer::windowHasMinimiseButton, 0);

    auto* content = dynamic_cast<TracedContent*> (window.getContentComponent());
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->getWidth(), 600);
    EXPECT_EQ (content->getHeight(), 300);

    // The content follows the window's size.
    window.setSize (window.getWidth() + 200, window.getHeight() + 100);
    // The frame around the content keeps its size, so the content grows by just what the window
    // did: 600 + 200 wide and 300 + 100 high.
    EXPECT_EQ (content->getWidth(), 800);
    EXPECT_EQ (content->getHeight(), 400);
}

TEST_F (WindowManagerTest, ClosingOneWindowClearsDisplayingExternalScreenWhileAnotherStaysOpen)
{
    auto& first = open();
    open();
    ASSERT_TRUE (appState->displayingExternalScreen().get());

    // The flag is not counted. One close clears it, unlike the inhibition, which waits for the
    // last window.
    first.closeButtonPressed();
    EXPECT_FALSE (appState->displayingExternalScreen().get());
    EXPECT_EQ (manager->externalWindows().size(), 1u);
}

TEST_F (WindowManagerTest, ClosedWindowIsDestroyedFromTheMessageLoopNotInsideItsCallback)
{
    auto& window = open();
    ASSERT_EQ (*liveContents, 1);

    window.closeButtonPressed();
    // Still alive on the way back out of its own close button.
    EXPECT_EQ (*liveContents, 1);
    EXPECT_FALSE (window.isVisible());

    // A second press before it goes changes nothing.
    EXPECT_TRUE (printed ([&] { window.closeButtonPressed(); }).empty());

    // The deletion queued by the close runs here. The window reference must not be used after it.
    test::pumpMessages();
    EXPECT_EQ (*liveContents, 0);
}

TEST_F (WindowManagerTest, WindowOfAnotherManagerChangesNothing)
{
    open();
    // The other manager gets its own inhibitor, so the recorded calls can only come from the
    // fixture's manager.
    ScreenSaverInhibitor otherScreenSaver ([] (bool) {});
    WindowManager other (std::make_unique<SleepPreventionManager> (otherScreenSaver));
    auto& foreign = other.openExternalScreen (content(), appState);

    // The window is not in this manager's list, so the call must neither print, remove a window
    // nor release the inhibition.
    const auto lines = printed ([&] { manager->windowClosed (foreign); });
    EXPECT_TRUE (lines.empty());
    EXPECT_EQ (manager->externalWindows().size(), 1u);
    EXPECT_EQ (other.externalWindows().size(), 1u);
    EXPECT_EQ (*switchCalls, std::vector<bool> { false });
}

TEST_F (WindowManagerTest, DestroyingTheManagerClosesItsWindowsAndReleasesTheInhibition)
{
    open();
    open();
    ASSERT_EQ (*liveContents, 2);

    const auto lines = printed ([&] { manager.reset(); });
    EXPECT_EQ (*liveContents, 0);
    EXPECT_EQ (*switchCalls, (std::vector<bool> { false, true }));
    // Windows go one at a time, and the inhibition is released with the last one, before its
    // removal is reported. Unlike a press of the close button, this destroys the contents without
    // waiting for the message loop.
    EXPECT_EQ (lines, (std::vector<std::string> { "Window removed. Remaining windows: 1", "Disable sleep prevention 1",
                                                  "Window removed. Remaining windows: 0" }));
    EXPECT_FALSE (appState->displayingExternalScreen().get());

    // A window destroyed with the manager posts nothing that outlives it.
    test::pumpMessages();
}

TEST_F (WindowManagerTest, KeysToggleAndLeaveFullScreen)
{
    auto& window = open();
    ASSERT_FALSE (window.isFullScreen());

    struct Step
    {
        juce::KeyPress key;
        bool taken;
        bool fullScreenAfter;
    };
    // The steps run on one window, each from the state the last one left: F turns full screen on,
    // F turns it off, Shift+F turns it on, Ctrl+F is refused and leaves it on, Escape turns it
    // off, and a second Escape is refused. Reordering them changes the expected values.
    const Step steps[] = {
        { juce::KeyPress ('f'), true, true },
        { juce::KeyPress ('f'), true, false },
        { juce::KeyPress ('F', juce::ModifierKeys::shiftModifier, 'F'), true, true },
        // A shortcut with F is not the toggle.
        { juce::KeyPress ('f', juce::ModifierKeys::ctrlModifier, 0), false, true },
        { juce::KeyPress (juce::KeyPress::escapeKey), true, false },
        // Escape outside full screen is not the window's to take.
        { juce::KeyPress (juce::KeyPress::escapeKey), false, false },
    };
    for (const auto& step : steps)
    {
        EXPECT_EQ (window.keyPressed (step.key), step.taken) << step.key.getTextDescription();
        EXPECT_EQ (window.isFullScreen(), step.fullScreenAfter) << step.key.getTextDescription();
    }
}

TEST_F (WindowManagerTest, ScreensOfTwoManagersKeepTheScreenSaverOffUntilTheLastOneCloses)
{
    // Two instances' managers share the process's one switch.
    WindowManager other (std::make_unique<SleepPreventionManager> (screenSaver));
    auto& mine = open();
    auto& theirs = other.openExternalScreen (content(), appState);
    // Two holders but one call: the second manager joins an inhibition that has already switched
    // the screen saver off.
    EXPECT_EQ (*switchCalls, std::vector<bool> { false });
    EXPECT_EQ (screenSaver.holders(), 2);
    EXPECT_NE (manager->sleepManager().assertionID(), other.sleepManager().assertionID());

    mine.closeButtonPressed();
    EXPECT_EQ (manager->sleepManager().assertionID(), 0u);
    EXPECT_EQ (*switchCalls, std::vector<bool> { false }) << "the other manager's screen still shows";

    theirs.closeButtonPressed();
    EXPECT_EQ (*switchCalls, (std::vector<bool> { false, true }));
    EXPECT_EQ (screenSaver.holders(), 0);
}

// Repeated calls do not add up: two preventSleep calls take one hold under ID 1, and the first
// allowSleep releases it. The next hold gets ID 2 and is still held when the inner scope ends, so
// the last true in the list comes from the destructor.
TEST (SleepPreventionManager, HeldInhibitionIsReleasedWithTheManager)
{
    std::vector<bool> calls;
    ScreenSaverInhibitor screenSaver ([&calls] (bool enabled) { calls.push_back (enabled); });
    {
        SleepPreventionManager sleep (screenSaver);
        sleep.preventSleep();
        sleep.preventSleep();
        EXPECT_EQ (sleep.assertionID(), 1u);
        EXPECT_EQ (screenSaver.holders(), 1);
        sleep.allowSleep();
        sleep.allowSleep();
        EXPECT_EQ (sleep.assertionID(), 0u);
        sleep.preventSleep();
        EXPECT_EQ (sleep.assertionID(), 2u);
    }
    EXPECT_EQ (calls, (std::vector<bool> { false, true, false, true }));
    EXPECT_EQ (screenSaver.holders(), 0);
}

} // namespace
} // namespace qv
