#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qv::test {

// Creates the window-manager atoms on the display of $DISPLAY, if there is one, and keeps a
// connection open while it lives: a bare X server resets, and forgets its atoms, when its last
// client leaves.
class WindowManagerAtoms
{
public:
    WindowManagerAtoms();
    ~WindowManagerAtoms();

    WindowManagerAtoms (const WindowManagerAtoms&) = delete;
    WindowManagerAtoms& operator= (const WindowManagerAtoms&) = delete;

    // Whether an X display was there to prepare.
    bool connected() const noexcept { return display != nullptr; }

private:
    void* display = nullptr;
};

// JUCE's message machinery for tests that put windows on the desktop. A bare X server with no
// window manager (xvfb-run) lacks the window-manager atoms JUCE assumes exist and sets on every
// window, and it fails the whole process on the first one; they are created first, as a window
// manager would.
class WindowTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        atoms = std::make_unique<WindowManagerAtoms>();
        initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        // JUCE cannot put a window on a desktop that is not there (scripts/test.sh runs the
        // suite under xvfb-run when there is no display).
        if (! atoms->connected())
            GTEST_SKIP() << "window tests need an X display";
    }

    void TearDown() override
    {
        initialiser.reset();
        atoms.reset();
    }

private:
    std::unique_ptr<WindowManagerAtoms> atoms;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};

inline void pumpMessages (int milliseconds = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

} // namespace qv::test
