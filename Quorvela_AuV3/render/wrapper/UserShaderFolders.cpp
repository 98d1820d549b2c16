/*
 * Resolves one of two folders under the documents tree, makes it if needed and leaves the writing
 * to a ShaderFolderWriter built for that one call, so no path is kept between writes.
 */
#include "render/wrapper/UserShaderFolders.h"

#include "platform/Console.h"
#include "platform/files/AppFolders.h"
#include "render/wrapper/ShaderFolderWriter.h"

#include <system_error>

namespace qv {

const UserShaderFolders& UserShaderFolders::shared() noexcept
{
    static const UserShaderFolders writer {};
    return writer;
}

std::filesystem::path UserShaderFolders::folder (bool temporary)
{
    return AppFolders::documentsTree() / (temporary ? temporaryFolderName : shadersFolderName);
}

std::optional<std::filesystem::path> UserShaderFolders::writeShaderFiles (const ISFShaderResponse& shader,
                                                                          bool temporary) const
{
    // Only the folder asked for is made.
    const auto target = folder (temporary);
    std::error_code error;
    std::filesystem::create_directories (target, error);
    // Something other than a folder at this path becomes an error too, so both failures share the
    // one console line below.
    if (! error && ! std::filesystem::is_directory (target))
        error = std::make_error_code (std::errc::not_a_directory);
    if (error)
    {
        consoleLine ("ERROR WRITING TO FILE Could not create the folder \"" + target.string() + "\": " + error.message());
        return std::nullopt;
    }
    // Both folders are the same target, so the flag no longer affects the place.
    return ShaderFolderWriter (target, target).writeShaderFiles (shader, temporary);
}

} // namespace qv
