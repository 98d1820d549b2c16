#pragma once

namespace qv {

// Installs the readers of the video and image source kinds, so that chain items read from
// projects, presets and drops render them. Called once at start-up by the programs that read
// projects; calling it again changes nothing. Thread-safe.
void installVideoSources();

} // namespace qv
