#pragma once

#include "project/ProjectFileManager.h"
#include "support/TemporaryHome.h"

#include <filesystem>
#include <string>
#include <vector>

namespace qv::testing {

// A temporary home for one test: its Documents tree holds the cache folder.
struct CacheHome : TemporaryHome
{
    std::filesystem::path cacheFolder() const { return tree() / "cache"; }

    // Every entry of the cache folder, hidden ones too.
    std::vector<std::string> cacheEntries() const
    {
        std::vector<std::string> names;
        std::error_code error;
        for (std::filesystem::directory_iterator it (cacheFolder(), error), end; ! error && it != end; it.increment (error))
            names.push_back (it->path().filename().string());
        return names;
    }
};

} // namespace qv::testing
