#include "plugin/state/ExampleProjects.h"

#include <dlfcn.h>

#include <string>
#include <system_error>

namespace qv {

namespace {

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

} // namespace

std::vector<std::filesystem::path> ExampleProjects::searchFolders()
{
    std::vector<std::filesystem::path> folders;
    if (const auto folder = moduleFolder())
    {
        // An LV2 bundle and the standalone app keep them beside the binary, a VST3 bundle in
        // Contents/Resources next to the architecture folder.
        folders.push_back (*folder / folderName);
        folders.push_back (*folder / ".." / "Resources" / folderName);
    }
    folders.push_back (std::filesystem::path (QV_SOURCE_RESOURCES_DIR) / folderName);
    return folders;
}

std::optional<std::filesystem::path> ExampleProjects::find (std::string_view title,
                                                            std::span<const std::filesystem::path> folders)
{
    const auto fileName = std::string (title) + std::string (fileExtension);
    for (const auto& folder : folders)
    {
        std::error_code error;
        const auto candidate = folder / fileName;
        if (std::filesystem::is_regular_file (candidate, error))
            return candidate;
    }
    return std::nullopt;
}

std::string_view GlobalState::title (Example example) noexcept
{
    for (const auto& each : examples)
        if (each.example == example)
            return each.title;
    return {};
}

std::optional<std::filesystem::path> GlobalState::url (Example example)
{
    return ExampleProjects::find (title (example), ExampleProjects::searchFolders());
}

} // namespace qv
