#pragma once

#include <filesystem>
#include <random>
#include <string>

namespace qv::testing {

// A fresh folder under the system's temporary directory, removed with everything in it
// when the test ends.
class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        std::random_device random;
        path = std::filesystem::temp_directory_path() / ("quorvela-test-" + std::to_string (random()) + std::to_string (random()));
        std::filesystem::create_directories (path);
    }

    ~TemporaryFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all (path, ignored);
    }

    TemporaryFolder (const TemporaryFolder&) = delete;
    TemporaryFolder& operator= (const TemporaryFolder&) = delete;

    std::filesystem::path operator/ (const std::string& name) const { return path / name; }

    std::filesystem::path path;
};

} // namespace qv::testing
