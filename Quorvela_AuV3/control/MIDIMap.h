#pragma once

#include "platform/coding/JsonCoder.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace qv {

// The target of a MIDI mapping: a track's fader or mod knob, a chain step or choice, the master
// output, the Link tempo, the colour macro or one of the eight global macros. A plain value.
struct MIDIMapSource
{
    enum class Kind
    {
        group,
        mod1,
        mod2,
        mod3,
        nextModule,
        prevModule,
        module,
        masterOutput,
        globalTime,
        color,
        global1,
        global2,
        global3,
        global4,
        global5,
        global6,
        global7,
        global8
    };

    // What a payload the case carries: none, an index, or an index and a number.
    enum class Payload
    {
        none,
        index,
        indexAndNumber
    };

    struct Case
    {
        Kind kind;
        std::string_view key;
        std::string_view displayName;
        Payload payload;
    };

    static constexpr std::array<Case, 18> cases { {
        { Kind::group,        "group",        "Fader",         Payload::index },
        { Kind::mod1,         "mod1",         "Mod1",          Payload::index },
        { Kind::mod2,         "mod2",         "Mod2",          Payload::index },
        { Kind::mod3,         "mod3",         "Mod3",          Payload::index },
        { Kind::nextModule,   "nextModule",   "Next",          Payload::index },
        { Kind::prevModule,   "prevModule",   "Prev",          Payload::index },
        { Kind::module,       "module",       "Module",        Payload::indexAndNumber },
        { Kind::masterOutput, "masterOutput", "Master Output", Payload::none },
        { Kind::globalTime,   "globalTime",   "Global Time",   Payload::none },
        { Kind::color,        "color",        "Color",         Payload::none },
        { Kind::global1,      "global1",      "Global 1",      Payload::none },
        { Kind::global2,      "global2",      "Global 2",      Payload::none },
        { Kind::global3,      "global3",      "Global 3",      Payload::none },
        { Kind::global4,      "global4",      "Global 4",      Payload::none },
        { Kind::global5,      "global5",      "Global 5",      Payload::none },
        { Kind::global6,      "global6",      "Global 6",      Payload::none },
        { Kind::global7,      "global7",      "Global 7",      Payload::none },
        { Kind::global8,      "global8",      "Global 8",      Payload::none },
    } };

    Kind kind = Kind::masterOutput;
    // Track position for the per-track cases; unused (0) otherwise.
    std::int64_t index = 0;
    // Chain position for module; unused (0) otherwise.
    std::int64_t number = 0;

    static const Case& caseOf (Kind kind) noexcept { return cases[static_cast<std::size_t> (kind)]; }
    const Case& caseInfo() const noexcept { return caseOf (kind); }
    // The name the views show; the payload does not enter it.
    std::string_view displayName() const noexcept { return caseInfo().displayName; }

    bool operator== (const MIDIMapSource& other) const noexcept;
};

// One mapping: a controller (or note) number and channel, once learnt, tied to a target. Shared
// by the lists of its set and the lookup tables, so learning writes into the very object the set
// holds. Main thread.
class MIDIMap
{
public:
    explicit MIDIMap (MIDIMapSource mapSource) : target (mapSource) {}

    std::optional<std::uint8_t> controller;
    std::optional<std::uint8_t> channel;

    const MIDIMapSource& source() const noexcept { return target; }
    // Both numbers set: only learnt mappings enter the lookup tables.
    bool isLearnt() const noexcept { return controller.has_value() && channel.has_value(); }

    // Combines controller, channel and source; equal mappings hash alike.
    std::size_t hashValue() const noexcept;
    bool operator== (const MIDIMap& other) const noexcept;

private:
    MIDIMapSource target;
};

using MIDIMapPtr = std::shared_ptr<MIDIMap>;

// {"<case key>": {"index": i, "number": n}}; a payload-less case as an empty object. Decoding
// needs exactly one case key ("Invalid number of keys found, expected one.").
template <>
struct JsonCoder<MIDIMapSource>
{
    static Json encode (const MIDIMapSource& source);
    static MIDIMapSource decode (const Json& json, const CodingPath& path);
};

// {"controller": n|null, "channel": n|null, "source": {...}}; any failure inside reads as
// "Wrong type for MIDIMap".
template <>
struct JsonCoder<MIDIMapPtr>
{
    static Json encode (const MIDIMapPtr& map);
    static MIDIMapPtr decode (const Json& json, const CodingPath& path);
};

} // namespace qv
