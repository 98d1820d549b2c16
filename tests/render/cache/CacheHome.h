#pragma once

#include "project/ProjectFileManager.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

#include <filesystem>
#include <string>
#include <vector>

namespace qv::testing {

// A temporary home for one test: its Documents tree holds the cache folder.
struct CacheHome
{
    CacheHome()
    {
        environment.set ("HOME", folder.path.string());
        environment.set ("XDG_DOCUMENTS_DIR", (folder.path / "Documents").string());
        environment.set ("XDG_CONFIG_HOME", (folder.path / ".config").string());
        environment.set ("XDG_CACHE_HOME", (folder.path / ".cache").string());
    }

    std::filesystem::path cacheFolder() const { return folder.path / "Documents" / "Quorvela" / "cache"; }

    // Every entry of the cache folder, hidden ones too.
    std::vector<std::string> cacheEntries() const
    {
        std::vector<std::string> names;
        std::error_code error;
        for (std::filesystem::directory_iterator it (cacheFolder(), error), end; ! error && it != end; it.increment (error))
            names.push_back (it->path().filename().string());
        return names;
    }

    TemporaryFolder folder;
    ScopedEnvironment environment;
};

} // namespace qv::testing
