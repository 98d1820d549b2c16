#include "platform/files/ModuleFolder.h"

#include <dlfcn.h>

#include <system_error>

namespace qv {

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

} // namespace qv
