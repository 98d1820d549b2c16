/*
 * Checks how the program's folders are derived from environment variables. One parameterised test
 * runs the same rule over four user folders, each described by a variable, a resolver and a
 * default below HOME; two further tests cover the folders built on top of these and the runtime
 * folder. Each test sets the variables before it calls a resolver.
 */
#include "platform/files/AppFolders.h"

#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <functional>

namespace qv {
namespace {

struct FolderCase
{
    const char* variable;
    std::function<std::filesystem::path()> resolve;
    // Has to be relative: it is joined to the home path with /, and an absolute right-hand side
    // would replace the home path entirely.
    const char* defaultBelowHome;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// FolderCase. Failure messages then show the variable instead of raw bytes.
void PrintTo (const FolderCase& folder, std::ostream* stream)
{
    *stream << folder.variable;
}

class AppFoldersTest : public ::testing::TestWithParam<FolderCase>
{
};

TEST_P (AppFoldersTest, AnAbsoluteVariableWinsAnEmptyOrRelativeOneFallsBack)
{
    const auto& folder = GetParam();
    testing::ScopedEnvironment environment;
    environment.set ("HOME", "/home/performer");

    environment.set (folder.variable, "/tmp/elsewhere");
    EXPECT_EQ (folder.resolve(), "/tmp/elsewhere");

    const auto fallback = std::filesystem::path ("/home/performer") / folder.defaultBelowHome;
    for (const auto& unusable : { std::optional<std::string> (""), std::optional<std::string> ("relative/dir"),
                                  std::optional<std::string>() })
    {
        environment.set (folder.variable, unusable);
        EXPECT_EQ (folder.resolve(), fallback) << folder.variable << "=" << unusable.value_or ("(unset)");
    }
}

// The final lambda names each instance after its variable. Such names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P (Folders, AppFoldersTest, ::testing::Values (
    FolderCase { "XDG_CONFIG_HOME", AppFolders::configHome, ".config" },
    FolderCase { "XDG_DATA_HOME", AppFolders::dataHome, ".local/share" },
    FolderCase { "XDG_CACHE_HOME", AppFolders::cacheHome, ".cache" },
    FolderCase { "XDG_DOCUMENTS_DIR", AppFolders::documents, "Documents" }),
    [] (const ::testing::TestParamInfo<FolderCase>& param) { return std::string (param.param.variable); });

TEST (AppFolders, ProgramFoldersLieBelowTheUserFolders)
{
    testing::ScopedEnvironment environment;
    environment.set ("XDG_CONFIG_HOME", "/tmp/config");
    environment.set ("XDG_CACHE_HOME", "/tmp/cache");
    EXPECT_EQ (AppFolders::applicationSupport(), "/tmp/config/Quorvela");
    EXPECT_EQ (AppFolders::caches(), "/tmp/cache/Quorvela");
}

TEST (AppFolders, RuntimeFolderFallsBackToAPerUserTemporaryFolder)
{
    testing::ScopedEnvironment environment;
    environment.set ("XDG_RUNTIME_DIR", "/run/user/1000");
    EXPECT_EQ (AppFolders::runtimeDir(), "/run/user/1000");
    environment.set ("XDG_RUNTIME_DIR", std::nullopt);
    // Only the parent is compared, which leaves the name of the per-user folder open.
    EXPECT_EQ (AppFolders::runtimeDir().parent_path(), std::filesystem::temp_directory_path());
}

} // namespace
} // namespace qv
