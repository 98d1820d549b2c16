#pragma once

#include "ui/controls/DragAndHideCursor.h"

#include <functional>
#include <memory>
#include <optional>

namespace qv {

class AppState;
class Project;

// What the parameter controls need of the view tree they sit in: the UI state (selection and the
// inspector panel), the open project (host-fader mirroring), the width of the application's first
// window (where the inspector may open) and the pointer hider of their drags. Copied into each
// control; main thread.
struct ControlEnvironment
{
    std::shared_ptr<AppState> appState;
    std::shared_ptr<Project> project;
    // None when the application has no window.
    std::function<std::optional<double>()> firstWindowWidth = defaultFirstWindowWidth;
    std::shared_ptr<PointerHider> pointerHider = PointerHider::juceHider();

    // The width of the first window on the desktop, none without one.
    static std::optional<double> defaultFirstWindowWidth();
};

} // namespace qv
