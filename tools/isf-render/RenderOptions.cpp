#include "RenderOptions.h"

#include "FrameOptions.h"

namespace qv::tools {

std::variant<RenderOptions, std::string> parseRenderOptions (const std::vector<std::string>& arguments)
{
    RenderOptions options;
    FrameOptions frame;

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

        if (FrameOptions::takes (argument))
        {
            if (auto problem = frame.read (argument, value))
                return *problem;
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
        else
            return "unknown option " + argument;
    }

    if (options.shader.empty())
        return "no shader given";
    if (auto problem = frame.missing())
        return *problem;
    frame.copyTo (options);
    return options;
}

} // namespace qv::tools
