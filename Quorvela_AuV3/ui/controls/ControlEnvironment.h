#pragma once

#include "ui/controls/DragAndHideCursor.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qv {

class AppState;
class Project;

// What the parameter controls need of the view tree they sit in: the UI state (selection and the
// inspector panel), the open project (host-fader mirroring), the width of the application's first
// window (where the inspector may open), the pointer hider of their drags and the clipboard their
// Copy and Cut write to. Copied into each control; main thread.
struct ControlEnvironment
{
    std::shared_ptr<AppState> appState;
    std::shared_ptr<Project> project;
    // None when the application has no window.
    std::function<std::optional<double>()> firstWindowWidth = defaultFirstWindowWidth;
    std::shared_ptr<PointerHider> pointerHider = PointerHider::juceHider();
    std::function<void (const std::string&)> copyToClipboard = systemCopyToClipboard;

    // The width of the first window on the desktop, none without one.
    static std::optional<double> defaultFirstWindowWidth();
    // The desktop's clipboard, through JUCE.
    static void systemCopyToClipboard (const std::string& text);
};

} // namespace qv
