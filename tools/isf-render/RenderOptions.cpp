#include "RenderOptions.h"

#include <charconv>
#include <cmath>

namespace qv::tools {

namespace {

template <class Number>
std::optional<Number> parseNumber (std::string_view text)
{
    Number value {};
    const auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

std::variant<RenderOptions, std::string> parseRenderOptions (const std::vector<std::string>& arguments)
{
    RenderOptions options;
    bool sizeGiven = false, framesGiven = false, fpsGiven = false, outputGiven = false;

    for (std::size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& argument = arguments[i];
        const bool isOption = argument.starts_with ("--");
        if (! isOption)
        {
            if (! options.shader.empty())
                return "more than one shader given: \"" + argument + "\"";
            options.shader = argument;
            continue;
        }
        if (i + 1 >= arguments.size())
            return argument + " needs a value";
        const std::string& value = arguments[++i];

        if (argument == "--size")
        {
            const auto cross = value.find ('x');
            const auto width = cross == std::string::npos ? std::nullopt : parseNumber<int> (std::string_view (value).substr (0, cross));
            const auto height = cross == std::string::npos ? std::nullopt : parseNumber<int> (std::string_view (value).substr (cross + 1));
            if (! width || ! height || *width < 1 || *height < 1 || *width > 8192 || *height > 8192)
                return "--size must be WIDTHxHEIGHT, each 1 to 8192: \"" + value + "\"";
            options.width = *width;
            options.height = *height;
            sizeGiven = true;
        }
        else if (argument == "--frames")
        {
            const auto frames = parseNumber<int> (value);
            if (! frames || *frames < 1 || *frames > 100000)
                return "--frames must be a whole number from 1 to 100000: \"" + value + "\"";
            options.frames = *frames;
            framesGiven = true;
        }
        else if (argument == "--fps")
        {
            const auto fps = parseNumber<double> (value);
            if (! fps || ! std::isfinite (*fps) || *fps <= 0.0 || *fps > 1000.0)
                return "--fps must be a number above 0 and at most 1000: \"" + value + "\"";
            options.fps = *fps;
            fpsGiven = true;
        }
        else if (argument == "--input")
            options.input = value;
        else if (argument == "--set")
        {
            const auto equals = value.find ('=');
            if (equals == std::string::npos || equals == 0)
                return "--set must be NAME=VALUE: \"" + value + "\"";
            options.values.emplace_back (value.substr (0, equals), value.substr (equals + 1));
        }
        else if (argument == "--out")
        {
            options.output = value;
            outputGiven = true;
        }
        else
            return "unknown option " + argument;
    }

    if (options.shader.empty())
        return "no shader given";
    if (! sizeGiven)
        return "--size is missing";
    if (! framesGiven)
        return "--frames is missing";
    if (! fpsGiven)
        return "--fps is missing";
    if (! outputGiven)
        return "--out is missing";
    return options;
}

} // namespace qv::tools
