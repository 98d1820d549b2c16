#pragma once

#include "support/MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qv::test {

// The mouse of a window on the desktop, as the window system reports it: every event goes
// through the window's peer, which finds the component under the pointer, grabs it for a drag
// and runs drag and drop, so a test presses, drags and clicks the way a person does.
class WindowPointer
{
public:
    // Puts the system's pointer beside the window: over the window, the window system's own
    // reports of it (no button down) would mix with these events.
    explicit WindowPointer (juce::Component& shownWindow) : window (shownWindow)
    {
        juce::Desktop::setMousePosition (window.getScreenBounds().getBottomRight() + juce::Point<int> (20, 20));
        settle();
    }

    // A point of the component, in the window's coordinates.
    juce::Point<int> at (juce::Component& component, juce::Point<int> local) const
    {
        return window.getLocalPoint (&component, local);
    }

    juce::Point<int> centreOf (juce::Component& component) const
    {
        return at (component, component.getLocalBounds().getCentre());
    }

    void send (juce::Point<int> position, juce::ModifierKeys modifiers) const
    {
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr) << "the window is not on the desktop";
        // The window system records the buttons before it reports a press or a release; the
        // toolkit reads that record to tell its own late crossing reports from a drag.
        juce::ModifierKeys::currentModifiers = modifiers;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), modifiers,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    }

    // Moves there, presses, moves by each step with the button down, releases; then lets the
    // window answer.
    void drag (juce::Point<int> start, const std::vector<juce::Point<int>>& steps) const
    {
        auto position = start;
        send (position, juce::ModifierKeys());
        send (position, juce::ModifierKeys::leftButtonModifier);
        for (const auto step : steps)
        {
            position += step;
            send (position, juce::ModifierKeys::leftButtonModifier);
        }
        send (position, juce::ModifierKeys());
        settle();
    }

    // A press at the start, a moment's hold, and a drag to the end in small even steps with the
    // messages of each step answered, as a person's hand moves.
    void dragAlong (juce::Point<int> from, juce::Point<int> to, int steps = 24) const
    {
        send (from, juce::ModifierKeys());
        send (from, juce::ModifierKeys::leftButtonModifier);
        // A person holds the button a moment before moving.
        testing::runMessagesFor (std::chrono::milliseconds (50));
        for (int i = 1; i <= steps; ++i)
        {
            const auto t = static_cast<float> (i) / static_cast<float> (steps);
            send ((from.toFloat() + (to - from).toFloat() * t).roundToInt(), juce::ModifierKeys::leftButtonModifier);
            testing::runMessagesFor (std::chrono::milliseconds (10));
        }
        send (to, juce::ModifierKeys());
        settle();
    }

    // A click at the component's centre.
    void click (juce::Component& component) const
    {
        const auto position = centreOf (component);
        send (position, juce::ModifierKeys());
        send (position, juce::ModifierKeys::leftButtonModifier);
        send (position, juce::ModifierKeys());
        settle();
    }

    static void settle() { testing::runMessagesFor (std::chrono::milliseconds (100)); }

private:
    juce::Component& window;
};

} // namespace qv::test
