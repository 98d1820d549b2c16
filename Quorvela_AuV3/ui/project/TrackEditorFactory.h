#pragma once

#include "ui/controls/ControlEnvironment.h"
#include "ui/project/EditTrackView.h"

#include <functional>
#include <memory>

namespace qv {

class Track;

// The program's parts of a track editor: the chain items' effect cards and the track's mixer
// strip under its parameters.
EditTrackParts programTrackEditorParts (ControlEnvironment environment);

// What the project's bottom panel makes for each current track: a track editor built from the
// given parts. The panel makes a new editor whenever the current track changes, so an editor
// made for a change runs the switch's steps itself (the one it replaces is gone by then); the
// first one, made for the track the project opened on, does not. Message thread.
std::function<std::unique_ptr<juce::Component> (const std::shared_ptr<Track>&)> trackEditorFactory (ControlEnvironment environment,
                                                                                                     EditTrackParts parts);

} // namespace qv
