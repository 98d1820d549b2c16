/*
 * Turns the command line into render options, a help request or a message saying what is wrong.
 * The shared argument reader gets two callbacks, one for flags without a value and one for options
 * with one, and the frame settings it collects are copied over at the end.
 */
#include "ProjectRenderOptions.h"

#include "ArgumentReader.h"

#include <cstdio>

namespace qv::tools {

std::variant<ProjectRenderOptions, HelpRequested, std::string> parseProjectRenderOptions (const std::vector<std::string>& arguments)
{
    ProjectRenderOptions options;
    FrameOptions frame;
    bool help = false;
    const auto problem = readArguments (
        arguments, "project", options.project, frame,
        [&] (const std::string& argument) {
            if (argument == "--help" || argument == "-h")
            {
                help = true;
                return Flag::stop;
            }
            if (argument != "--timings")
                return Flag::none;
            options.timings = true;
            return Flag::taken;
        },
        [&] (const std::string& option, const std::string& value) -> std::optional<std::string> {
            if (option == "--every")
                options.everyFrameFolder = value;
            else if (option == "--audio")
                options.audio = value;
            else
                return "unknown option " + option;
            return std::nullopt;
        });
    // Tested before the problem, so a help request wins over whatever the stopped reader returned.
    if (help)
        return HelpRequested {};
    if (problem)
        return *problem;
    frame.copyTo (options);
    return options;
}

std::string everyFrameName (int frame)
{
    // Room for any int: the longest name takes 21 characters and the terminator. Four digits are a
    // minimum, so frame 12345 gives "frame-12345.png".
    char name[32];
    std::snprintf (name, sizeof name, "frame-%04d.png", frame);
    return name;
}

} // namespace qv::tools
