#pragma once

#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

#include "platform/files/AtomicFile.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace qv::test {

// A temporary home: Documents, configuration and caches all point into it, so the tree the
// operations make is the test's own.
struct TemporaryHome
{
    TemporaryHome()
    {
        environment.set ("HOME", folder.path.string());
        environment.set ("XDG_DOCUMENTS_DIR", (folder.path / "Documents").string());
        environment.set ("XDG_CONFIG_HOME", (folder.path / ".config").string());
        environment.set ("XDG_CACHE_HOME", (folder.path / ".cache").string());
        environment.set ("XDG_DATA_HOME", (folder.path / ".local" / "share").string());
    }

    std::filesystem::path root() const { return folder.path / "Documents" / "Quorvela"; }

    // Every file below the home, relative to it.
    std::set<std::string> allFiles() const
    {
        std::set<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator (folder.path))
            if (! entry.is_directory())
                files.insert (entry.path().lexically_relative (folder.path).string());
        return files;
    }

    qv::testing::TemporaryFolder folder;
    qv::testing::ScopedEnvironment environment;
};

inline void writeFile (const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories (path.parent_path());
    std::ofstream (path, std::ios::binary) << text;
}

inline std::string contentsOf (const std::filesystem::path& path)
{
    return readWholeFile (path);
}

} // namespace qv::test
