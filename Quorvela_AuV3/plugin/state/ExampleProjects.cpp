#include "plugin/state/ExampleProjects.h"

#include "platform/files/ModuleFolder.h"

#include <string>
#include <system_error>

namespace qv {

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
        // A flat project file, or a package: a folder holding the entry "project".
        if (std::filesystem::is_regular_file (candidate, error) || std::filesystem::is_regular_file (candidate / "project", error))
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
