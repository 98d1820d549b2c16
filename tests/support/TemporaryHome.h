#pragma once

#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

#include <filesystem>
#include <string>

namespace qv::testing {

// A temporary home for one test: HOME and every XDG folder the program reads point into it, so
// the folder tree, the settings and the caches a test makes are its own.
struct TemporaryHome
{
    TemporaryHome()
    {
        environment.set ("HOME", folder.path.string());
        environment.set ("XDG_DOCUMENTS_DIR", documents().string());
        environment.set ("XDG_CONFIG_HOME", (folder.path / ".config").string());
        environment.set ("XDG_CACHE_HOME", (folder.path / ".cache").string());
        environment.set ("XDG_DATA_HOME", (folder.path / ".local" / "share").string());
    }

    std::filesystem::path operator/ (const std::string& name) const { return folder.path / name; }

    std::filesystem::path documents() const { return folder.path / "Documents"; }
    // Documents/Quorvela: the user folder tree.
    std::filesystem::path tree() const { return documents() / "Quorvela"; }
    // Where globalState.json, the settings and the recent documents live.
    std::filesystem::path applicationSupport() const { return folder.path / ".config" / "Quorvela"; }

    TemporaryFolder folder;
    ScopedEnvironment environment;
};

} // namespace qv::testing
