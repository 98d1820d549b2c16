#pragma once

#include "support/TemporaryHome.h"

#include "platform/files/AtomicFile.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace qv::test {

// A temporary home whose files the tests list whole.
struct TemporaryHome : qv::testing::TemporaryHome
{
    std::filesystem::path root() const { return tree(); }

    // Every file below the home, relative to it.
    std::set<std::string> allFiles() const
    {
        std::set<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator (folder.path))
            if (! entry.is_directory())
                files.insert (entry.path().lexically_relative (folder.path).string());
        return files;
    }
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
