#include "platform/files/FileError.h"

#include <cstring>

namespace qv {

namespace {

std::string describe (const std::string& action, const std::filesystem::path& path, int errorNumber)
{
    std::string text = "Could not " + action + " \"" + path.string() + "\"";
    if (errorNumber != 0)
        text += ": " + std::string (std::strerror (errorNumber));
    return text;
}

} // namespace

FileError::FileError (const std::string& action, const std::filesystem::path& filePath, int errorNumber)
    : std::runtime_error (describe (action, filePath, errorNumber)), failedPath (filePath), systemError (errorNumber)
{
}

} // namespace qv
