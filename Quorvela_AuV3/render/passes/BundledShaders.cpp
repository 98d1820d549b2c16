#include "render/passes/BundledShaders.h"

#include <dlfcn.h>

#include <array>
#include <string>
#include <system_error>

namespace qv {

namespace {

constexpr std::string_view shaderExtension = ".fs";

bool isPlainName (std::string_view name) noexcept
{
    return ! name.empty() && name != "." && name != ".."
        && name.find_first_of (std::string_view ("/\\\0", 3)) == std::string_view::npos;
}

// The folder of the binary this code was linked into: the plug-in's shared object, or the
// program itself.
std::optional<std::filesystem::path> moduleFolder()
{
    Dl_info module {};
    if (dladdr (reinterpret_cast<const void*> (&moduleFolder), &module) == 0 || module.dli_fname == nullptr)
        return std::nullopt;
    std::error_code error;
    auto binary = std::filesystem::canonical (module.dli_fname, error);
    if (error)
        return std::nullopt;
    return binary.parent_path();
}

std::optional<std::filesystem::path> existingFile (const std::filesystem::path& path)
{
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
