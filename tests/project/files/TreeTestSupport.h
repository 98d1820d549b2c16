#pragma once

#include "support/TemporaryHome.h"
#include "support/TemporaryFolder.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qv::test {

// A temporary home whose Documents folder holds the tree.
struct TemporaryTree : qv::testing::TemporaryHome
{
    std::filesystem::path root() const { return tree(); }
};

inline void writeFile (const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories (path.parent_path());
    std::ofstream (path, std::ios::binary) << text;
}

// Gives the entries modification dates one minute apart, the first one newest.
inline void dateNewestFirst (const std::vector<std::filesystem::path>& entries)
{
    const auto now = std::filesystem::file_time_type::clock::now();
    for (std::size_t i = 0; i < entries.size(); ++i)
        std::filesystem::last_write_time (entries[i], now - std::chrono::minutes (static_cast<int> (i)));
}

} // namespace qv::test
