#pragma once

#include "platform/audiounit/AUAudioUnit.h"

#include <string>
#include <string_view>

namespace qv {

// The state a host keeps with its song: every host parameter's value by identifier, as JSON
// text: {"parameters": {"mod3_1": 100, ...}} in tree order.
std::string saveHostState (const AUAudioUnit& unit);

// Restores a saved state into the unit. Unknown identifiers are ignored and missing ones keep
// their value; values are clamped to their range. Text that is not a state throws
// DecodingError and changes nothing.
void restoreHostState (AUAudioUnit& unit, std::string_view text);

} // namespace qv
