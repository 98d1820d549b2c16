#pragma once

#include "platform/audiounit/AUParameter.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qv {

// One host parameter as declared: everything the tree needs to make it.
struct ParameterSpec
{
    std::string identifier;
    std::string name;
    AUParameterAddress address = 0;
    AUValue minValue = 0.0f;
    AUValue maxValue = 100.0f;
    AUValue defaultValue = 100.0f;
    AUParameterUnit units = AUParameterUnit::percent;
    std::optional<std::string> unitName;
    std::uint32_t flags = AUParameterFlags::isReadable | AUParameterFlags::isWritable;
    std::optional<std::vector<std::string>> valueStrings;
    std::optional<std::vector<AUParameterAddress>> dependentParameters;
};

struct ParameterGroupSpec;

// A node of the declaration: a parameter or a group.
struct NodeSpec : std::variant<ParameterSpec, std::shared_ptr<const ParameterGroupSpec>>
{
    using variant::variant;
};

struct ParameterGroupSpec
{
    std::string identifier;
    std::string name;
    std::vector<NodeSpec> children;
};

struct ParameterTreeSpec
{
    std::vector<NodeSpec> children;
};

// The identifiers, names and addresses of the 35 host parameters of the group "global", in
// declaration order: per track mod 3, mod 2, mod 1, fader; then colour, speed, master. The fader
// of track N has address N - 1 for N = 1 to 3 and N for N = 4 to 8, so address 3 is unused.
struct HostParameterEntry
{
    std::string_view identifier;
    std::string_view name;
    AUParameterAddress address;
};

inline constexpr std::array<HostParameterEntry, 35> hostParameterTable { {
    { "mod3_1", "Mod 3 (1)", 25 }, { "mod2_1", "Mod 2 (1)", 17 }, { "mod1_1", "Mod 1 (1)", 9 },  { "fader_1", "Fader (1)", 0 },
    { "mod3_2", "Mod 3 (2)", 26 }, { "mod2_2", "Mod 2 (2)", 18 }, { "mod1_2", "Mod 1 (2)", 10 }, { "fader_2", "Fader (2)", 1 },
    { "mod3_3", "Mod 3 (3)", 27 }, { "mod2_3", "Mod 2 (3)", 19 }, { "mod1_3", "Mod 1 (3)", 11 }, { "fader_3", "Fader (3)", 2 },
    { "mod3_4", "Mod 3 (4)", 28 }, { "mod2_4", "Mod 2 (4)", 20 }, { "mod1_4", "Mod 1 (4)", 12 }, { "fader_4", "Fader (4)", 4 },
    { "mod3_5", "Mod 3 (5)", 29 }, { "mod2_5", "Mod 2 (5)", 21 }, { "mod1_5", "Mod 1 (5)", 13 }, { "fader_5", "Fader (5)", 5 },
    { "mod3_6", "Mod 3 (6)", 30 }, { "mod2_6", "Mod 2 (6)", 22 }, { "mod1_6", "Mod 1 (6)", 14 }, { "fader_6", "Fader (6)", 6 },
    { "mod3_7", "Mod 3 (7)", 31 }, { "mod2_7", "Mod 2 (7)", 23 }, { "mod1_7", "Mod 1 (7)", 15 }, { "fader_7", "Fader (7)", 7 },
    { "mod3_8", "Mod 3 (8)", 32 }, { "mod2_8", "Mod 2 (8)", 24 }, { "mod1_8", "Mod 1 (8)", 16 }, { "fader_8", "Fader (8)", 8 },
    { "color", "Color", 34 },      { "speed", "Speed", 33 },      { "master", "Master", 35 },
} };

inline constexpr std::string_view hostParameterGroupIdentifier = "global";
inline constexpr std::string_view hostParameterGroupName = "Global";

// The plug-in's declaration: the group "global" with the 35 parameters, each 0 to 100 percent,
// default 100, readable and writable. Built once and kept for the life of the process.
const ParameterTreeSpec& quorvelaParameterTreeSpec();

// Makes parameter nodes from declarations, same length and order; each parameter starts at its
// default value, groups are made recursively.
std::vector<std::unique_ptr<AUParameterNode>> buildParameterNodes (const std::vector<NodeSpec>& specs);

} // namespace qv
