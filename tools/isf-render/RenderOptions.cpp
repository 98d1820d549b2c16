/*
 * Builds the tool's options from its arguments, leaving the frame options to readArguments and
 * handling --input and --set itself.
 */
#include "RenderOptions.h"

#include "ArgumentReader.h"

namespace qv::tools {

Result<RenderOptions, std::string> parseRenderOptions (const std::vector<std::string>& arguments)
{
    RenderOptions options;
    FrameOptions frame;
    // This tool has no options without a value, so the flag reader answers none each time.
    const auto problem = readArguments (
        arguments, "shader", options.shader, frame, [] (const std::string&) { return Flag::none; },
        [&] (const std::string& option, const std::string& value) -> std::optional<std::string> {
            if (option == "--input")
                options.input = value;
            else if (option == "--set")
            {
                // Only the first equals sign splits: "a=b=c" sets a to "b=c", and "a=" gives an
                // empty value.
                const auto equals = value.find ('=');
                if (equals == std::string::npos || equals == 0)
                    return "--set must be NAME=VALUE: \"" + value + "\"";
                options.values.emplace_back (value.substr (0, equals), value.substr (equals + 1));
            }
            else
                return "unknown option " + option;
            return std::nullopt;
        });
    if (problem)
        return failure (*problem);
    frame.copyTo (options);
    return options;
}

} // namespace qv::tools
