#pragma once

#include "platform/coding/Uuid.h"
#include "support/TemporaryHome.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qv::testing {

// What the recordings folder of the temporary home holds; nothing when it was never made.
inline std::vector<std::filesystem::path> recordingsFolder (const TemporaryHome& home)
{
    std::vector<std::filesystem::path> entries;
    if (std::filesystem::is_directory (home.tree() / "recordings"))
        for (const auto& entry : std::filesystem::directory_iterator (home.tree() / "recordings"))
            entries.push_back (entry.path());
    return entries;
}

// "export-" + a UUID + ".m4v".
inline bool isExportName (const std::string& name)
{
    constexpr std::string_view prefix = "export-", suffix = ".m4v";
    return name.starts_with (prefix) && name.ends_with (suffix)
        && Uuid::parse (name.substr (prefix.size(), name.size() - prefix.size() - suffix.size())).has_value();
}

} // namespace qv::testing
