#pragma once

#include "platform/Result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qv::tools {

// What one run of isf-render is asked to do.
struct RenderOptions
{
    std::filesystem::path shader;
    int width = 0;
    int height = 0;
    int frames = 0;
    double fps = 0.0;
    std::optional<std::filesystem::path> input;
    // NAME=VALUE pairs, in the order given.
    std::vector<std::pair<std::string, std::string>> values;
    std::filesystem::path output;
};

inline constexpr const char* usage =
    "usage: isf-render SHADER.fs --size WxH --frames N --fps F [--input IMAGE.png] [--set NAME=VALUE]... --out OUT.png";

// The options, or what is wrong with the arguments.
Result<RenderOptions, std::string> parseRenderOptions (const std::vector<std::string>& arguments);

} // namespace qv::tools
