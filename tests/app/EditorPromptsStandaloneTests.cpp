// The standalone app as a child process on the display: closing its window as a window manager
// does (the WM_DELETE_WINDOW message) ends it at once when nothing is unsaved, and asks first
// when something is; the prompt is answered with the keys the person would press.
#include "EditorPromptsSupport.h"
#include "StandaloneAppSupport.h"

#include <X11/keysym.h>

#include <vector>

namespace qv {
namespace {

#ifdef QV_STANDALONE_APP

using namespace test::prompts;
using namespace test::standalone;

class StandaloneCloseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! display.connected())
            GTEST_SKIP() << "the app needs an X display";
        package = ownCopyOfTheExample (home);
    }

    std::vector<std::string> appOn (const std::filesystem::path& project) const
    {
        return { test::buildPath (QV_STANDALONE_APP).string(), project.string() };
    }

    testing::TemporaryHome home;
    DisplayConnection display;
    std::filesystem::path package;
};

TEST_F (StandaloneCloseTest, ClosingTheWindowOfSavedWorkEndsTheAppAtOnce)
{
    ChildApp app (appOn (package));
    ASSERT_TRUE (app.started);
    const auto window = display.waitForWindow ("Quorvela", app.processId());
    ASSERT_TRUE (window.has_value()) << app.console();
    // The window can show before the package is open; the autosave timer starts once it is.
    ASSERT_TRUE (app.waitForConsole ("Timer started.")) << app.console();

    display.askToClose (*window);
    EXPECT_TRUE (app.endsWithin (generous)) << app.console();
    EXPECT_TRUE (app.endedCleanly()) << app.console();
    EXPECT_EQ (occurrences (app.console(), "Differences found:"), 0);
    EXPECT_EQ (storedFirstTrackName (package), "Plasma");
}

TEST_F (StandaloneCloseTest, ClosingTheWindowWithUnsavedWorkAsksEscapeKeepsItAndReturnSavesAndEnds)
{
    ChildApp app (appOn (package));
    ASSERT_TRUE (app.started);
    const auto window = display.waitForWindow ("Quorvela", app.processId());
    ASSERT_TRUE (window.has_value()) << app.console();
    // The window can show before the package is open; the autosave timer starts once it is.
    ASSERT_TRUE (app.waitForConsole ("Timer started.")) << app.console();

    // The package changes on disk under the open project: the open work is now unsaved.
    auto record = packageRecord (package);
    record["tracks"][0]["name"] = "Changed elsewhere";
    writeText (package / "project", record.dump());

    display.askToClose (*window);
    ASSERT_TRUE (app.waitForConsole ("Differences found:")) << app.console();
    EXPECT_TRUE (app.running()) << "the app asks instead of ending";

    // Escape cancels: the app stays, and the next close asks again.
    display.pressKey (*window, XK_Escape);
    display.askToClose (*window);
    ASSERT_TRUE (app.waitForConsole ("Differences found:", 2)) << app.console();
    EXPECT_TRUE (app.running());
    EXPECT_EQ (storedFirstTrackName (package), "Changed elsewhere") << "nothing was written yet";

    // Return saves the open work over the package, then the app ends.
    display.pressKey (*window, XK_Return);
    EXPECT_TRUE (app.endsWithin (generous)) << app.console();
    EXPECT_TRUE (app.endedCleanly()) << app.console();
    EXPECT_EQ (occurrences (app.console(), "Wrote project"), 1) << app.console();
    EXPECT_EQ (storedFirstTrackName (package), "Plasma");
}

#endif

} // namespace
} // namespace qv
