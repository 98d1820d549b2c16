/*
 * Turns a shader's base name into the path of an existing file. Names that could lead out of the
 * folder are rejected before any path is built; then the installed folders are tried in order, and
 * the source folder last.
 */
#include "render/isf/BundledShaders.h"

#include "platform/files/ModuleFolder.h"

#include <array>
#include <string>
#include <system_error>

namespace qv {

namespace {

constexpr std::string_view shaderExtension = ".fs";

bool isPlainName (std::string_view name) noexcept
{
    // The explicit length 3 keeps the NUL in the set of forbidden characters; a plain literal
    // would end before it.
    return ! name.empty() && name != "." && name != ".."
        && name.find_first_of (std::string_view ("/\\\0", 3)) == std::string_view::npos;
}


std::optional<std::filesystem::path> existingFile (const std::filesystem::path& path)
{
    // With an error code, a missing or unreadable path counts as not found instead of throwing.
    std::error_code error;
    if (std::filesystem::is_regular_file (path, error))
        return path;
    return std::nullopt;
}

} // namespace

std::optional<std::filesystem::path> BundledShaders::pathFor (std::string_view name)
{
    if (! isPlainName (name))
        return std::nullopt;
    const auto fileName = std::string (name) + std::string (shaderExtension);

    if (const auto folder = moduleFolder())
    {
        // An LV2 bundle and the standalone app keep them beside the binary, a VST3 bundle in
        // Contents/Resources next to the architecture folder.
        const std::array<std::filesystem::path, 2> installed {
            *folder / "shaders", *folder / ".." / "Resources" / "shaders"
        };
        for (const auto& candidate : installed)
            if (auto found = existingFile (candidate / fileName))
                return found;
    }
    return existingFile (std::filesystem::path (QV_SOURCE_SHADERS_DIR) / fileName);
}

} // namespace qv
