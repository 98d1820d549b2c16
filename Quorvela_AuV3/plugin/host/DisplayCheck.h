#pragma once

#include <optional>
#include <string>

namespace qv {

// Why the standalone app has no display to open its window on: DISPLAY unset or empty, or an X
// server that does not answer. None when the display opens. Any thread, before JUCE starts.
std::optional<std::string> missingDisplay();

} // namespace qv
