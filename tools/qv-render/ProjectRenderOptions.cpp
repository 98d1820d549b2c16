#include "ProjectRenderOptions.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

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

constexpr int maxSide = 8192;
constexpr int maxFrames = 100000;

} // namespace

std::variant<ProjectRenderOptions, HelpRequested, std::string> parseProjectRenderOptions (const std::vector<std::string>& arguments)
{
    ProjectRenderOptions options;
    bool sizeGiven = false, framesGiven = false, fpsGiven = false, outputGiven = false;

    for (std::size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h")
            return HelpRequested {};
        if (argument == "--timings")
        {
            options.timings = true;
            continue;
        }
        if (! argument.starts_with ("--"))
        {
            if (! options.project.empty())
                return "more than one project given: \"" + argument + "\"";
            options.project = argument;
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
            if (! width || ! height || *width < 1 || *height < 1 || *width > maxSide || *height > maxSide)
                return "--size must be WIDTHxHEIGHT, each 1 to 8192: \"" + value + "\"";
            options.width = *width;
            options.height = *height;
            sizeGiven = true;
        }
        else if (argument == "--frames")
        {
            const auto frames = parseNumber<int> (value);
            if (! frames || *frames < 1 || *frames > maxFrames)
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
        else if (argument == "--out")
        {
            options.output = value;
            outputGiven = true;
        }
        else if (argument == "--every")
            options.everyFrameFolder = value;
        else
            return "unknown option " + argument;
    }

    if (options.project.empty())
        return "no project given";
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

std::string everyFrameName (int frame)
{
    char name[32];
    std::snprintf (name, sizeof name, "frame-%04d.png", frame);
    return name;
}

} // namespace qv::tools
