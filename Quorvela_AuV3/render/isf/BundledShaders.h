#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace qv {

// The ISF shaders shipped with the plug-in (the blend modes and the utility passes), found by
// base name as a bundle's resources are: first in the "shaders" folder of the installed plug-in
// (beside the binary, or in the bundle's Resources folder), then in the source tree it was built
// from. Nothing is cached; any thread.
struct BundledShaders
{
    // The file "<name>.fs" among the shipped shaders, or none when there is no such file. A name
    // that is not one plain file name (empty, with a slash, "." or "..") finds nothing, since
    // names come from project files.
    static std::optional<std::filesystem::path> pathFor (std::string_view name);
};

} // namespace qv
