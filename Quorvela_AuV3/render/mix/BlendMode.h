#pragma once

#include "platform/coding/EnumCoding.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qv {

// How a mixer lays its upper frame over the lower one. The raw value is what project files store
// and the base name of the mode's shader file ("<raw value>.fs"). The "BO" modes are the
// black-out forms: at full dry/wet they leave the upper frame alone.
enum class BlendMode : std::uint8_t
{
    max,
    mix,
    alphaBlack,
    diff,
    add,
    subtract,
    hue,
    center,
    sides,
    left,
    right,
    top,
    bottom,
    mixBO,
    maxBO,
    alphaBlackBO,
    diffBO,
    addBO,
    subBO,
    hueBO,
    sidesBO,
    centerBO
};

// One row of the blend-mode table: the mode, its raw value, the name menus show and the mode that
// renders in its place while the mixer's black-out switch is on. A compile-time constant.
struct BlendModeInfo
{
    BlendMode mode;
    std::string_view rawValue;
    std::string_view displayName;
    BlendMode blackOutForm;
};

// Every mode in declaration order. Only max, mix, alphaBlack, diff, add, subtract, center and
// sides change under black-out; hue keeps its own shader, not that of hueBO.
inline constexpr std::array<BlendModeInfo, 22> blendModeTable { {
    { BlendMode::max,          "max",          "max",         BlendMode::maxBO },
    { BlendMode::mix,          "mix",          "mix",         BlendMode::mixBO },
    { BlendMode::alphaBlack,   "alphaBlack",   "alphaBlack",  BlendMode::alphaBlackBO },
    { BlendMode::diff,         "diff",         "diff",        BlendMode::diffBO },
    { BlendMode::add,          "add",          "add",         BlendMode::addBO },
    { BlendMode::subtract,     "subtract",     "subtract",    BlendMode::subBO },
    { BlendMode::hue,          "hue",          "hue",         BlendMode::hue },
    { BlendMode::center,       "center",       "center",      BlendMode::centerBO },
    { BlendMode::sides,        "sides",        "sides",       BlendMode::sidesBO },
    { BlendMode::left,         "left",         "left",        BlendMode::left },
    { BlendMode::right,        "right",        "right",       BlendMode::right },
    { BlendMode::top,          "top",          "top",         BlendMode::top },
    { BlendMode::bottom,       "bottom",       "bottom",      BlendMode::bottom },
    { BlendMode::mixBO,        "mixBO",        "mix",         BlendMode::mixBO },
    { BlendMode::maxBO,        "maxBO",        "max",         BlendMode::maxBO },
    { BlendMode::alphaBlackBO, "alphaBlackBO", "alpha black", BlendMode::alphaBlackBO },
    { BlendMode::diffBO,       "diffBO",       "diff",        BlendMode::diffBO },
    { BlendMode::addBO,        "addBO",        "add",         BlendMode::addBO },
    { BlendMode::subBO,        "subBO",        "subtract",    BlendMode::subBO },
    { BlendMode::hueBO,        "hueBO",        "hue",         BlendMode::hueBO },
    { BlendMode::sidesBO,      "sidesBO",      "sides",       BlendMode::sidesBO },
    { BlendMode::centerBO,     "centerBO",     "center",      BlendMode::centerBO },
} };

// The menu of a track's mixer.
inline constexpr std::array<BlendMode, 13> layerBlendModes {
    BlendMode::max, BlendMode::mix, BlendMode::alphaBlack, BlendMode::hue, BlendMode::diff, BlendMode::add,
    BlendMode::subtract, BlendMode::center, BlendMode::sides, BlendMode::left, BlendMode::right, BlendMode::top,
    BlendMode::bottom
};

// The menu of a chain item's mixer; its first entry is the mode of a new item made from a shader.
inline constexpr std::array<BlendMode, 13> fxBlendModes {
    BlendMode::mixBO, BlendMode::maxBO, BlendMode::alphaBlackBO, BlendMode::diffBO, BlendMode::addBO,
    BlendMode::subBO, BlendMode::hueBO, BlendMode::centerBO, BlendMode::sidesBO, BlendMode::left,
    BlendMode::right, BlendMode::top, BlendMode::bottom
};

constexpr const BlendModeInfo& info (BlendMode mode) noexcept
{
    return blendModeTable[static_cast<std::size_t> (mode)];
}

constexpr std::string_view rawValue (BlendMode mode) noexcept { return info (mode).rawValue; }
constexpr std::string_view displayName (BlendMode mode) noexcept { return info (mode).displayName; }
constexpr BlendMode blackOutForm (BlendMode mode) noexcept { return info (mode).blackOutForm; }

// The mode whose raw value is exactly the text (letter case counts), or none.
constexpr std::optional<BlendMode> blendModeNamed (std::string_view raw) noexcept
{
    for (const auto& row : blendModeTable)
        if (row.rawValue == raw)
            return row.mode;
    return std::nullopt;
}

// The table is indexed by the enumerator, so its rows must stand in declaration order.
static_assert ([] {
    for (std::size_t i = 0; i < blendModeTable.size(); ++i)
        if (static_cast<std::size_t> (blendModeTable[i].mode) != i)
            return false;
    return true;
}());

} // namespace qv

// Coded as the raw value string.
template <>
struct qv::JsonEnumCases<qv::BlendMode>
{
    static constexpr std::string_view typeName = "BlendMode";
    static constexpr auto cases = [] {
        std::array<EnumCase<BlendMode>, blendModeTable.size()> rows {};
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i] = { blendModeTable[i].mode, blendModeTable[i].rawValue };
        return rows;
    }();
};
