#pragma once

namespace qv {

// Installs the reader of the 3-D scene kind, so that chain items read from projects, presets and
// drops render their scenes. Called once at start-up by the programs that read projects; calling
// it again changes nothing. Thread-safe.
void installSceneSources();

} // namespace qv
