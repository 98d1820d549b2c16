// The standalone app, and the script that starts it, where there is no display for a window:
// each says so in one line and ends with a non-zero status instead of crashing.
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"
#include "support/TemporaryHome.h"
#include "support/TestPaths.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qv {
namespace {

// Long enough for any start on a loaded machine; a start that hangs ends here instead.
constexpr const char* startLimitSeconds = "120";

struct NoDisplay
{
    const char* name;
    std::optional<std::string> display; // none: DISPLAY unset
    const char* reason;
};

class StandaloneWithoutDisplay : public ::testing::TestWithParam<NoDisplay>
{
};

#ifdef QV_STANDALONE_APP

TEST_P (StandaloneWithoutDisplay, SaysItNeedsADisplayAndEndsWithAnError)
{
    testing::TemporaryHome home;
    home.environment.set ("DISPLAY", GetParam().display);
    testing::TemporaryFolder folder;

    const auto run = test::runTool ("timeout", { startLimitSeconds, test::buildPath (QV_STANDALONE_APP).string() }, folder);

    EXPECT_EQ (run.exitCode, 1) << run.errors;
    // One line, the last: a debug build of JUCE prints its version banner before it.
    const auto line = std::string ("Quorvela needs a display (X11) to open its window: ") + GetParam().reason + "\n";
    EXPECT_TRUE (run.errors == line || run.errors.ends_with ("\n" + line)) << run.errors;
    EXPECT_EQ (run.errors.find ("needs a display"), run.errors.rfind ("needs a display")) << "said once";
    EXPECT_TRUE (std::filesystem::is_empty (home.folder.path)) << "it ends before anything starts";
}

INSTANTIATE_TEST_SUITE_P (Displays, StandaloneWithoutDisplay, ::testing::Values (
    NoDisplay { "Unset", std::nullopt, "DISPLAY is not set." },
    NoDisplay { "Empty", std::string(), "DISPLAY is not set." },
    NoDisplay { "NoServerThere", std::string (":4093"), "the display \":4093\" cannot be opened." }),
    [] (const ::testing::TestParamInfo<NoDisplay>& each) { return std::string (each.param.name); });

#endif

TEST (RunScriptWithoutDisplay, SaysSoBeforeBuildingAnything)
{
    testing::ScopedEnvironment environment;
    environment.set ("DISPLAY", std::nullopt);
    testing::TemporaryFolder folder;

    const auto run = test::runTool (test::sourcePath ("scripts/run.sh").string(), {}, folder);

    EXPECT_EQ (run.exitCode, 1) << run.errors;
    EXPECT_NE (run.errors.find ("needs a display (X11)"), std::string::npos) << run.errors;
    EXPECT_EQ (run.output, "");
}

} // namespace
} // namespace qv
