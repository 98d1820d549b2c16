/*
 * Joins a relative path to a root compiled in as a macro; an absolute argument replaces the root.
 */
#include "support/TestPaths.h"

namespace qv::test {

std::filesystem::path sourcePath (std::string_view relative)
{
    return std::filesystem::path (QV_TEST_SOURCE_ROOT) / relative;
}

std::filesystem::path buildPath (std::string_view relative)
{
    return std::filesystem::path (QV_TEST_BUILD_ROOT) / relative;
}

} // namespace qv::test
