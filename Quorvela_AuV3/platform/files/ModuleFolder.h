#pragma once

#include <filesystem>
#include <optional>

namespace qv {

// The folder of the binary this code was linked into: the plug-in's shared object, or the
// program itself. The resources shipped with it are found from there. None when the loader
// cannot say.
std::optional<std::filesystem::path> moduleFolder();

} // namespace qv
