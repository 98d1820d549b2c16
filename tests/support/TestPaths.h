#pragma once

#include <filesystem>
#include <string_view>

namespace qv::test {

// The source and build trees of the running test program. Test sources name the files they read
// relative to these roots, and only the small library that holds the roots carries them as
// absolute paths, so a clone in another folder compiles the same test sources again.

// <repository top>/relative: fixtures, shaders and resources of the source tree.
std::filesystem::path sourcePath (std::string_view relative);

// <build folder>/relative: the programs and plug-in bundles the build made.
std::filesystem::path buildPath (std::string_view relative);

} // namespace qv::test
