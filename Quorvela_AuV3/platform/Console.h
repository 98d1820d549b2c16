#pragma once

#include <string_view>

namespace qv {

// Writes one line to standard error. Lines written from several threads at once never
// interleave. Not for the audio thread: it locks and may block on the terminal.
void consoleLine (std::string_view line);

} // namespace qv
