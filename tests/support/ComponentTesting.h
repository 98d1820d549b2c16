#pragma once

#include "ui/controls/ControlEnvironment.h"
#include "ui/controls/DragAndHideCursor.h"

#include "support/MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace qv::testing {

// The component painted headless at scale 1 into an ARGB image of its own size.
inline juce::Image paintComponent (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, std::max (1, component.getWidth()), std::max (1, component.getHeight()), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

// Whether two colours agree channel by channel, alpha included, within the tolerance.
inline bool coloursNear (juce::Colour actual, juce::Colour expected, int tolerance = 6)
{
    const auto close = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };
    return close (actual.getRed(), expected.getRed()) && close (actual.getGreen(), expected.getGreen())
        && close (actual.getBlue(), expected.getBlue()) && close (actual.getAlpha(), expected.getAlpha());
}

// A mouse event of the main mouse source on the component, at a position in its coordinates.
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position, int clicks = 1,
                                      juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier,
                                      juce::Point<float> downPosition = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now,
                             downPosition, now, clicks, false);
}

// A click on the button as the person gives it: JUCE posts the click, so the message loop runs
// until the button has handled it. Whether it did in time.
inline bool pressButton (juce::Button& button)
{
    button.triggerClick();
    return runPostedMessages();
}

// Presses at a point, then moves the mouse by each vertical step (screen y grows downward, so a
// negative step moves up), then releases: the reports a vertical drag gives a control.
inline void verticalDrag (juce::Component& component, juce::Point<float> start, const std::vector<float>& steps)
{
    component.mouseDown (mouseEventAt (component, start, 1, juce::ModifierKeys::leftButtonModifier, start));
    auto position = start;
    for (const auto step : steps)
    {
        position.y += step;
        component.mouseDrag (mouseEventAt (component, position, 1, juce::ModifierKeys::leftButtonModifier, start));
    }
    component.mouseUp (mouseEventAt (component, position, 1, juce::ModifierKeys(), start));
}

// Counts what a control asks of the pointer, in place of hiding the real one.
class RecordingPointerHider : public PointerHider
{
public:
    void hide (const juce::MouseInputSource&) override { ++hides; hidden = true; }
    void release (const juce::MouseInputSource&, juce::Point<float>) override { ++releases; hidden = false; }

    int hides = 0;
    int releases = 0;
    bool hidden = false;
};

// An environment for controls under test: a recording pointer hider, no window, no clipboard, and
// whatever UI state and project the test gives.
inline ControlEnvironment quietEnvironment (std::shared_ptr<AppState> appState = {}, std::shared_ptr<Project> project = {})
{
    ControlEnvironment environment;
    environment.appState = std::move (appState);
    environment.project = std::move (project);
    environment.pointerHider = std::make_shared<RecordingPointerHider>();
    environment.firstWindowWidth = [] { return std::optional<double> {}; };
    // Without a display there is no desktop clipboard.
    environment.copyToClipboard = [] (const std::string&) {};
    return environment;
}

} // namespace qv::testing
