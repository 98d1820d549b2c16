#pragma once

#include "platform/coding/Json.h"

#include <optional>
#include <string_view>

namespace qv {

class CodingPath;

// The saved form of the managers that the global state keeps for parts of the program that own
// them: the MIDI module, the account, the shader-site collection and the local-file collection.
// Each is kept as read, unknown members included, and the owner's own members are written over
// it, so that a setting written by a newer version is never lost. A plain value; main thread.
//
// A fresh state holds, for each, what the owner reads as its own fresh form:
//     "midi_module"      {"selected_connection": null, "selected_name": null,
//                         "controller_smoothing": 0.4}
//                        (no "mappings": the owner makes its default mapping set; the smoothing
//                        is written because an absent one reads as 0, not as the fresh 0.4)
//     "auth_a_p_i"       {"auth": null}: nobody signed in
//     "isf_a_p_i"        {}: the shader library writes its own two members over it
// "local_manager" is only ever read (the local-file collection takes its "items"); none in a
// fresh state.
struct SavedManagerRecords
{
    Json midiModule;
    Json authAPI;
    Json isfAPI;
    std::optional<Json> localManager;

    // The smoothing a fresh MIDI module gives every track's fader and mod knobs.
    static constexpr double freshControllerSmoothing = 0.4;

    static SavedManagerRecords fresh();

    // The MIDI controller smoothing as the MIDI module reads its record: the number under
    // "controller_smoothing" kept within 0 to 1, 0 when the record has none (or null there), and
    // the fresh module's when the member is no number or the record no object.
    float controllerSmoothing() const;
};

// Whether a saved record has the shape its owner needs to read it. Each throws DecodingError at
// the path when it does not; the global state decides whether that fails the whole file or
// falls back to the fresh record.
namespace SavedRecordCheck {

// An object whose "auth", when present and not null, is an object.
void account (const Json& record, const CodingPath& path);
// An object.
void midiModule (const Json& record, const CodingPath& path);
// An object.
void localFiles (const Json& record, const CodingPath& path);

} // namespace SavedRecordCheck

} // namespace qv
