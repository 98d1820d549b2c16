#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace qv {

// A failed file operation: what was attempted on which path, and the system's reason.
class FileError : public std::runtime_error
{
public:
    FileError (const std::string& action, const std::filesystem::path& filePath, int errorNumber);

    const std::filesystem::path& path() const noexcept { return failedPath; }
    int errorNumber() const noexcept { return systemError; }

private:
    std::filesystem::path failedPath;
    int systemError;
};

} // namespace qv
