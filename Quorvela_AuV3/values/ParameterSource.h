#pragma once

#include "platform/coding/EnumCoding.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// The modulation source a float value follows. Stored by its raw value, which is the case name;
// global1 to global8 are the legacy names of the global macros that older files still hold.
enum class ParameterSource
{
    audioUnit,
    time,
    fader,
    lfo,
    sequencer,
    color,
    quorvelaListener,
    audioLow,
    audioHigh,
    mod1,
    mod2,
    mod3,
    global,
    global1,
    global2,
    global3,
    global4,
    global5,
    global6,
    global7,
    global8
};

// One row of the source table: raw value, display name and menu key ('\0' when the menu binds
// none). A compile-time constant; read from any thread.
struct ParameterSourceInfo
{
    ParameterSource source;
    std::string_view rawValue;
    std::string_view displayName;
    char menuKey;
};

// Every source in declaration order: the list the source menu walks.
inline constexpr std::array<ParameterSourceInfo, 21> parameterSourceTable { {
    { ParameterSource::audioUnit,        "audioUnit",        "AUv3",          '\0' },
    { ParameterSource::time,             "time",             "Time",          '\0' },
    { ParameterSource::fader,            "fader",            "Fader",         'f' },
    { ParameterSource::lfo,              "lfo",              "LFO",           'l' },
    { ParameterSource::sequencer,        "sequencer",        "Sequencer",     's' },
    { ParameterSource::color,            "color",            "Color",         'c' },
    { ParameterSource::quorvelaListener, "quorvelaListener", "Quorvela Echo", 'k' },
    { ParameterSource::audioLow,         "audioLow",         "Audio Bass",    'b' },
    { ParameterSource::audioHigh,        "audioHigh",        "Audio Highs",   'h' },
    { ParameterSource::mod1,             "mod1",             "Mod 1",         'q' },
    { ParameterSource::mod2,             "mod2",             "Mod 2",         'w' },
    { ParameterSource::mod3,             "mod3",             "Mod 3",         'e' },
    { ParameterSource::global,           "global",           "Global",        'g' },
    { ParameterSource::global1,          "global1",          "Global 1",      '\0' },
    { ParameterSource::global2,          "global2",          "Global 2",      '\0' },
    { ParameterSource::global3,          "global3",          "Global 3",      '\0' },
    { ParameterSource::global4,          "global4",          "Global 4",      '\0' },
    { ParameterSource::global5,          "global5",          "Global 5",      '\0' },
    { ParameterSource::global6,          "global6",          "Global 6",      '\0' },
    { ParameterSource::global7,          "global7",          "Global 7",      '\0' },
    { ParameterSource::global8,          "global8",          "Global 8",      '\0' },
} };

// The sources whose mapping reads its channel: a global macro index, an OSC echo channel.
inline constexpr std::array<ParameterSource, 2> channelledParameterSources { ParameterSource::global,
                                                                             ParameterSource::quorvelaListener };

// The table row of a source.
const ParameterSourceInfo& parameterSourceInfo (ParameterSource source) noexcept;

inline std::string_view rawValue (ParameterSource source) noexcept { return parameterSourceInfo (source).rawValue; }
inline std::string_view displayName (ParameterSource source) noexcept { return parameterSourceInfo (source).displayName; }

// The source stored under a raw value; none for a string that names no source.
std::optional<ParameterSource> parameterSourceFromRawValue (std::string_view raw) noexcept;

// The lower-case letter bound with the Control key in the source menu, if any.
std::optional<char> keyEquivalent (ParameterSource source) noexcept;

// The display name, followed for sources with a menu key by a space, U+2303 and the key in upper
// case: "Fader ⌃F", plain "Time".
std::string menuLabel (ParameterSource source);

bool carriesChannel (ParameterSource source) noexcept;

} // namespace qv

// Coded as a single string, the raw value.
template <>
struct qv::JsonEnumCases<qv::ParameterSource>
{
    static constexpr std::string_view typeName = "ParameterSource";
    static constexpr auto cases = [] {
        std::array<EnumCase<ParameterSource>, parameterSourceTable.size()> rows {};
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i] = { parameterSourceTable[i].source, parameterSourceTable[i].rawValue };
        return rows;
    }();
};
