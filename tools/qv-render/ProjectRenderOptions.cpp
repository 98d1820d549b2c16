#include "ProjectRenderOptions.h"

#include "FrameOptions.h"

#include <cstdio>

namespace qv::tools {

std::variant<ProjectRenderOptions, HelpRequested, std::string> parseProjectRenderOptions (const std::vector<std::string>& arguments)
{
    ProjectRenderOptions options;
    FrameOptions frame;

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

        if (FrameOptions::takes (argument))
        {
            if (auto problem = frame.read (argument, value))
                return *problem;
        }
        else if (argument == "--every")
            options.everyFrameFolder = value;
        else
            return "unknown option " + argument;
    }

    if (options.project.empty())
        return "no project given";
    if (auto problem = frame.missing())
        return *problem;
    frame.copyTo (options);
    return options;
}

std::string everyFrameName (int frame)
{
    char name[32];
    std::snprintf (name, sizeof name, "frame-%04d.png", frame);
    return name;
}

} // namespace qv::tools
