#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>

namespace qv {
class Project;
}

namespace qv::tools {

// A project that could not be read; the message says where and why.
struct ProjectFileError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// The JSON text's file: "project" inside a package folder ending in ".qvl", else the path itself.
std::filesystem::path projectJSONFile (const std::filesystem::path& projectPath);

// Reads and decodes a project from a package or a JSON file, bounded like any project file from
// outside; the files of the online shaders it holds go into the user's shader folder. Main thread
// (reading tracks waits for the render queue). Throws ProjectFileError with the decoding error's
// own description.
std::shared_ptr<Project> readProject (const std::filesystem::path& projectPath);

} // namespace qv::tools
