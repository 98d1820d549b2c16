#pragma once

#include "sources/video/ExternalVideoSource.h"

#include <string>

namespace qv {

class Project;
struct AddTarget;

// Installs the readers of the video and image source kinds, so that chain items read from
// projects, presets and drops render them. Called once at start-up by the programs that read
// projects; calling it again changes nothing. Thread-safe.
void installVideoSources();

// Adds a stock video, a local movie or a GIF the person picked: into the video layer's clip list
// when the target is one (the source becomes its playing entry and the project gains no item),
// otherwise as a new video layer named name. Either way the add goes through Project::add, which
// applies the preview's blend mode and closes the add pane. Main thread.
void addVideoSource (Project& project, const AddTarget& target, const ExternalVideoSource& source, const std::string& name);

} // namespace qv
