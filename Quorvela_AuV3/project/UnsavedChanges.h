#pragma once

#include "platform/coding/Json.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Keys the unsaved-changes comparison skips. Bookkeeping that changes without the user
// changing the work (ids, selection, playback state, the media player) is skipped at every
// depth. The save record and the top level's "url" and "path" are skipped only at the top of
// the project: below it, "url" and "path" name a clip's or a file's source, and a changed
// source is a change of the work.
inline constexpr std::array<std::string_view, 7> unsavedComparisonIgnoredKeys {
    "save_info", "is_paused", "media_player", "id", "selected_index", "url", "path",
};
inline constexpr std::array<std::string_view, 4> unsavedComparisonIgnoredNestedKeys {
    "is_paused", "media_player", "id", "selected_index",
};

// The differences between two parsed JSON values (the current and the saved project), one line
// each: for two objects, a line per key that is new, missing or has another value (a key whose
// values differ gives one line however deep the difference lies, and prints "KEY <key>"); for
// two arrays, a line per index; otherwise one line when the values differ. A side that is null
// counts as absent and gives no lines. Numbers compare by value, so 1 and 1.0 are equal. The
// top level is the project's own object, where every ignored key is skipped.
std::vector<std::string> compareJSON (const Json* current, const Json* saved);

} // namespace qv
