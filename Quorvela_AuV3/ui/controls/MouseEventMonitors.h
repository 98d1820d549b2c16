#pragma once

#include <memory>

namespace qv {

class MouseManager;

// The mouse manager's two monitors over JUCE's desktop-wide mouse listeners, which hear every
// mouse event of the program's windows after the component it went to: one reports the vertical
// movement of each left-button drag, the other each left-button release (and a move with no button
// down while a hold is under way, the sign of a release the windows never saw). Both hand the event
// on unchanged. Message thread.
namespace MouseEventMonitors {

// Installs both in the manager, replacing earlier ones; the manager owns them, they only point at it.
void install (MouseManager& manager);

} // namespace MouseEventMonitors

} // namespace qv
