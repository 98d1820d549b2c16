/*
 * Checks that the watcher calls back once each time its view goes from hidden to showing,
 * whichever level of the view, panel and window nesting caused it. The fixture builds the tree off
 * the desktop, the test shows the window for the first appearance, and a table of hide and show
 * steps then repeats the change at different levels against one running count.
 */
#include "ui/root/AppearanceWatcher.h"

#include "support/WindowTestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qv {
namespace {

const auto* const windowEnvironment = ::testing::AddGlobalTestEnvironment (new test::WindowTestEnvironment());

// A view inside a panel inside a window: whatever hides one of them hides the view.
struct Nesting
{
    Nesting()
    {
        window.setSize (200, 100);
        panel.setBounds (0, 0, 200, 100);
        view.setBounds (0, 0, 100, 100);
        panel.addAndMakeVisible (view);
        window.addAndMakeVisible (panel);
    }

    // Runs before the members are destroyed, so the window leaves the desktop while the whole tree
    // and the watcher still exist.
    ~Nesting() { window.removeFromDesktop(); }

    juce::Component window, panel, view;
    int appearances = 0;
    AppearanceWatcher watcher { view, [this] { ++appearances; } };
};

TEST (AppearanceWatcher, CallsBackOnceForEachTimeTheViewComesOnScreen)
{
    Nesting nesting;
    EXPECT_EQ (nesting.appearances, 0) << "not on screen yet";

    nesting.window.setVisible (true);
    nesting.window.addToDesktop (0);
    EXPECT_EQ (nesting.appearances, 1);
    EXPECT_TRUE (nesting.watcher.showing());

    // Moving and resizing is no new appearance.
    nesting.window.setBounds (10, 10, 300, 200);
    nesting.panel.setBounds (0, 0, 300, 200);
    EXPECT_EQ (nesting.appearances, 1);

    struct Step
    {
        const char* name;
        std::function<void()> hide, show;
    };
    const Step steps[] = {
        { "parent hidden", [&] { nesting.panel.setVisible (false); }, [&] { nesting.panel.setVisible (true); } },
        { "window hidden", [&] { nesting.window.setVisible (false); }, [&] { nesting.window.setVisible (true); } },
        { "taken out and put back", [&] { nesting.panel.removeChildComponent (&nesting.view); },
          [&] { nesting.panel.addAndMakeVisible (nesting.view); } },
    };
    int expected = 1;
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        step.hide();
        EXPECT_FALSE (nesting.watcher.showing());
        EXPECT_EQ (nesting.appearances, expected);
        step.show();
        // Each step must add exactly one appearance: after the first one, the three steps bring
        // the count to 2, 3 and 4.
        EXPECT_EQ (nesting.appearances, ++expected);
    }
}

} // namespace
} // namespace qv
