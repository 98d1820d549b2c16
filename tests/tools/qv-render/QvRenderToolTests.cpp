#include "support/PNGImage.h"
#include "support/TemporaryFolder.h"
#include "support/TestPaths.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace qv::test {
namespace {

ToolRun runTool (const std::vector<std::string>& arguments, const testing::TemporaryFolder& folder)
{
    return qv::test::runTool (buildPath (QV_RENDER_TOOL), arguments, folder);
}

std::string fixture (const std::string& name)
{
    return (sourcePath ("tests/tools/qv-render/fixtures") / name).string();
}

std::vector<std::string> renderArguments (const std::string& project, const std::string& size, int frames, double fps)
{
    return { project, "--size", size, "--frames", std::to_string (frames), "--fps", std::to_string (fps), "--out", "out.png" };
}

TEST (QvRenderTool, RendersProjectsIntoPNGs)
{
    struct Row
    {
        const char* name;
        std::string project;
        int frames;
        double fps;
        std::vector<int> expected;
    };
    // The shaders' colours: Solid gives (51, 102, 153); Invert turns it into (204, 153, 102);
    // the fed-back BlueStep adds 17 to blue in every frame.
    const Row rows[] = {
        { "a package", fixture ("Solid.qvl"), 1, 30.0, { 51, 102, 153, 255 } },
        { "a JSON file with two tracks", fixture ("Stack.json"), 2, 30.0, { 204, 153, 102, 255 } },
        { "a chain fed back over four frames", fixture ("Feedback.json"), 4, 30.0, { 204, 153, 102 + 4 * 17, 255 } },
        // Frame 3 at 2 per second is 1.5 s: 3 beats at 120 BPM, 3/32 of continuous time, times
        // the effect clock's 4: TIME 0.375.
        { "the clock at the frame rate", fixture ("Clock.json"), 4, 2.0, { 96, 0, 0, 255 } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        testing::TemporaryFolder folder;
        const auto run = runTool (renderArguments (row.project, "8x6", row.frames, row.fps), folder);
        ASSERT_EQ (run.exitCode, 0) << run.errors;
        const auto image = readPNG (folder / "out.png");
        ASSERT_EQ (image.width, 8);
        ASSERT_EQ (image.height, 6);
        EXPECT_TRUE (near (image.middle(), row.expected)) << describe (image.middle());
    }
}

TEST (QvRenderTool, TheSameRunGivesTheSamePictures)
{
    testing::TemporaryFolder folder;
    auto arguments = renderArguments (fixture ("Clock.json"), "4x4", 5, 3.0);
    ASSERT_EQ (runTool (arguments, folder).exitCode, 0);
    const auto first = readPNG (folder / "out.png");
    ASSERT_EQ (runTool (arguments, folder).exitCode, 0);
    EXPECT_EQ (readPNG (folder / "out.png").rgba, first.rgba);

    // Another frame rate is another moment of the clock.
    ASSERT_EQ (runTool (renderArguments (fixture ("Clock.json"), "4x4", 5, 7.0), folder).exitCode, 0);
    EXPECT_NE (readPNG (folder / "out.png").rgba, first.rgba);
}

TEST (QvRenderTool, EveryFrameGoesIntoTheFolderWhenAsked)
{
    testing::TemporaryFolder folder;
    auto arguments = renderArguments (fixture ("Feedback.json"), "4x4", 3, 30.0);
    arguments.insert (arguments.end(), { "--every", "frames" });
    const auto run = runTool (arguments, folder);
    ASSERT_EQ (run.exitCode, 0) << run.errors;

    for (int frame = 0; frame < 3; ++frame)
    {
        const auto image = readPNG (folder / "frames" / ("frame-000" + std::to_string (frame) + ".png"));
        ASSERT_EQ (image.width, 4) << "frame " << frame;
        EXPECT_TRUE (near (image.middle(), { 204, 153, 102 + (frame + 1) * 17, 255 })) << describe (image.middle());
    }
    EXPECT_FALSE (std::filesystem::exists (folder / "frames" / "frame-0003.png"));
    EXPECT_EQ (readPNG (folder / "out.png").rgba, readPNG (folder / "frames" / "frame-0002.png").rgba);
}

TEST (QvRenderTool, TimingsGiveOneLinePerFrame)
{
    testing::TemporaryFolder folder;
    auto arguments = renderArguments (fixture ("Stack.json"), "4x4", 3, 30.0);
    arguments.push_back ("--timings");
    const auto run = runTool (arguments, folder);
    ASSERT_EQ (run.exitCode, 0) << run.errors;

    std::istringstream lines (run.output);
    std::vector<std::string> frames;
    for (std::string line; std::getline (lines, line);)
        frames.push_back (line);
    ASSERT_EQ (frames.size(), 3u) << run.output;
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        EXPECT_TRUE (frames[i].starts_with ("frame 000" + std::to_string (i) + ": ")) << frames[i];
        EXPECT_TRUE (frames[i].ends_with (" ms")) << frames[i];
    }
}

TEST (QvRenderTool, AProjectThatCannotBeReadFailsWithItsError)
{
    struct Row
    {
        const char* name;
        std::string project;
        std::string message;
    };
    const Row rows[] = {
        { "a record of the wrong type", fixture ("WrongType.json"), "Wrong type for Project" },
        { "text that is no JSON", fixture ("NotJSON.json"), "NotJSON.json" },
        { "a missing file", fixture ("Missing.json"), "Missing.json" },
        { "a package without its project file", "Empty.qvl", "Empty.qvl/project" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        testing::TemporaryFolder folder;
        std::filesystem::create_directory (folder / "Empty.qvl");
        const auto run = runTool (renderArguments (row.project, "4x4", 1, 30.0), folder);
        EXPECT_NE (run.exitCode, 0);
        EXPECT_NE (run.errors.find (row.message), std::string::npos) << run.errors;
        EXPECT_FALSE (std::filesystem::exists (folder / "out.png"));
    }
}

TEST (QvRenderTool, RefusesArgumentsItCannotUse)
{
    const std::vector<std::vector<std::string>> rows = {
        { fixture ("Stack.json"), "--size", "0x4", "--frames", "1", "--fps", "30", "--out", "out.png" },
        { fixture ("Stack.json"), "--size", "4x4", "--frames", "0", "--fps", "30", "--out", "out.png" },
        { fixture ("Stack.json"), "--size", "4x4", "--frames", "1", "--fps", "nan", "--out", "out.png" },
        { fixture ("Stack.json"), "--size", "4x4", "--frames", "1", "--fps", "30" },
        { "--size", "4x4", "--frames", "1", "--fps", "30", "--out", "out.png" },
        { fixture ("Stack.json"), "--size", "4x4", "--frames", "1", "--fps", "30", "--out", "out.png", "--loud" },
    };
    for (const auto& arguments : rows)
    {
        testing::TemporaryFolder folder;
        const auto run = runTool (arguments, folder);
        EXPECT_EQ (run.exitCode, 2) << run.errors;
        EXPECT_NE (run.errors.find ("usage: qv-render"), std::string::npos) << run.errors;
    }
}

TEST (QvRenderTool, HelpSaysThereIsNoRealTimeLoop)
{
    testing::TemporaryFolder folder;
    const auto run = runTool ({ "--help" }, folder);
    EXPECT_EQ (run.exitCode, 0);
    EXPECT_NE (run.output.find ("no\nreal-time loop"), std::string::npos) << run.output;
}

} // namespace
} // namespace qv::test
