/*
 * Turns a path given by the user into a decoded project. The path is first resolved to the file
 * that holds the JSON, then its size is checked, and only then is it read, parsed and decoded.
 * Failures of the size check and standard exceptions from the later steps leave as
 * ProjectFileError, with the resolved file's path in front.
 */
#include "ProjectFile.h"

#include "platform/coding/DecodingError.h"
#include "platform/coding/Json.h"
#include "platform/coding/JsonCoder.h"
#include "platform/files/AtomicFile.h"
#include "project/Project.h"

#include <system_error>

namespace qv::tools {

std::filesystem::path projectJSONFile (const std::filesystem::path& projectPath)
{
    // With an error code is_directory does not throw: a missing path counts as no directory and is
    // returned unchanged, so the size check reports it.
    std::error_code ignored;
    if (projectPath.extension() == ".qvl" && std::filesystem::is_directory (projectPath, ignored))
        return projectPath / "project";
    return projectPath;
}

std::shared_ptr<Project> readProject (const std::filesystem::path& projectPath)
{
    const auto file = projectJSONFile (projectPath);
    const JsonLimits limits;

    // Refused before reading, so an enormous file is never loaded whole.
    std::error_code sizeError;
    const auto bytes = std::filesystem::file_size (file, sizeError);
    if (sizeError)
        throw ProjectFileError (file.string() + ": " + sizeError.message());
    if (bytes > limits.maxBytes)
        throw ProjectFileError (file.string() + ": " + std::to_string (bytes) + " bytes is larger than the limit of "
                                + std::to_string (limits.maxBytes) + " bytes");

    try
    {
        return fromJson<std::shared_ptr<Project>> (parseJson (readWholeFile (file), limits));
    }
    catch (const DecodingError& error)
    {
        throw ProjectFileError (file.string() + ": " + error.describe());
    }
    catch (const std::exception& error)
    {
        throw ProjectFileError (file.string() + ": " + error.what());
    }
}

} // namespace qv::tools
