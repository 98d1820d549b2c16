#pragma once

#include "FrameOptions.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::tools {

// What a tool makes of an argument that may be one of its options without a value.
enum class Flag
{
    none,  // not one: read it as the subject or an option with a value
    taken, // one, read: go on
    stop,  // one that ends the reading (--help): nothing after it is looked at
};

using FlagReader = std::function<Flag (const std::string& argument)>;
// Reads one of the tool's own options with its value; what is wrong, or nothing.
using OptionReader = std::function<std::optional<std::string> (const std::string& option, const std::string& value)>;

// Reads a headless render tool's arguments in order: each first offered to flag, then a word not
// starting with "--" as the one subject (what the tool renders, called kind in messages), then an
// option with the value after it, the frame options into frame and every other through option.
// The first problem, in the tools' own words; after the last argument, a subject or frame option
// not given is one. Nothing when all is well or a flag stopped the reading.
std::optional<std::string> readArguments (const std::vector<std::string>& arguments, std::string_view kind,
                                          std::filesystem::path& subject, FrameOptions& frame, const FlagReader& flag,
                                          const OptionReader& option);

} // namespace qv::tools
