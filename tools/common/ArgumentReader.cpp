/*
 * Walks the arguments once, sorting each into flag, subject or option with value, and returns at
 * the first problem.
 */
#include "ArgumentReader.h"

namespace qv::tools {

std::optional<std::string> readArguments (const std::vector<std::string>& arguments, std::string_view kind,
                                          std::filesystem::path& subject, FrameOptions& frame, const FlagReader& flag,
                                          const OptionReader& option)
{
    for (std::size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& argument = arguments[i];
        const auto asFlag = flag (argument);
        // Leaving here also skips the final checks, so --help works without a subject or frame
        // options.
        if (asFlag == Flag::stop)
            return std::nullopt;
        if (asFlag == Flag::taken)
            continue;
        if (! argument.starts_with ("--"))
        {
            if (! subject.empty())
                return "more than one " + std::string (kind) + " given: \"" + argument + "\"";
            subject = argument;
            continue;
        }
        if (i + 1 >= arguments.size())
            return argument + " needs a value";
        // Advancing i consumes the value, so it is neither offered to flag nor taken for the
        // subject, even when it starts with "--".
        const std::string& value = arguments[++i];
        if (auto problem = FrameOptions::takes (argument) ? frame.read (argument, value) : option (argument, value))
            return problem;
    }

    if (subject.empty())
        return "no " + std::string (kind) + " given";
    return frame.missing();
}

} // namespace qv::tools
