#pragma once

#include "plugin/appstate/AppState.h"
#include "support/ComponentTesting.h"
#include "support/MessageLoop.h"
#include "ui/controls/ControlEnvironment.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <memory>
#include <optional>

namespace qv::testing {

// What a parameter control needs around it: a UI state, a recording pointer hider, and a first
// window whose width the test chooses (none: no window). The project is the test's to add.
struct ControlSurroundings
{
    std::shared_ptr<RecordingPointerHider> hider = std::make_shared<RecordingPointerHider>();
    std::shared_ptr<AppState> appState = std::make_shared<AppState>();
    std::shared_ptr<Project> project;
    std::optional<double> windowWidth = 1000.0;

    ControlEnvironment environment()
    {
        return { appState, project, [this] { return windowWidth; }, hider };
    }
};

// A mouse press and release at one point, as a plain click gives them.
inline void click (juce::Component& component, juce::Point<float> at = { 10.0f, 10.0f })
{
    component.mouseDown (mouseEventAt (component, at, 1, juce::ModifierKeys::leftButtonModifier, at));
    component.mouseUp (mouseEventAt (component, at, 1, juce::ModifierKeys(), at));
}

// The second click of a double click, as JUCE hands it on after the first.
inline void doubleClick (juce::Component& component, juce::Point<float> at = { 10.0f, 10.0f })
{
    click (component, at);
    component.mouseDown (mouseEventAt (component, at, 2, juce::ModifierKeys::leftButtonModifier, at));
    component.mouseUp (mouseEventAt (component, at, 2, juce::ModifierKeys(), at));
    component.mouseDoubleClick (mouseEventAt (component, at, 2, juce::ModifierKeys(), at));
}

} // namespace qv::testing
