/*
 * Runs the qv-render executable as a separate process and judges it from outside: by its exit
 * code, its two output streams, the PNG files it writes and the files it leaves behind. A test
 * builds an argument list with renderArguments, passes it to runTool together with a temporary
 * folder, then reads the pictures back from that folder. Projects come from the fixtures directory
 * or are written as JSON just before the run. The one test that has to signal a render while it is
 * working uses BackgroundRender and waitFor instead, because runTool hands back a finished run.
 */
#include "support/PNGImage.h"
#include "support/SceneModels.h"
#include "support/TemporaryFolder.h"
#include "support/TestMovies.h"
#include "support/TestPaths.h"
#include "support/TestWav.h"
#include "support/ToolRun.h"
#include "support/VideoLayerRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// POSIX leaves it to the program to declare this variable; BackgroundRender copies the environment
// for its child from it.
extern char** environ;

namespace qv::test {
namespace {

// Fixes the executable so that tests pass only arguments and folder.
ToolRun runTool (const std::vector<std::string>& arguments, const testing::TemporaryFolder& folder)
{
    // The qualified name reaches the three-argument function of the enclosing namespace; this
    // overload lives in the unnamed namespace and takes two.
    return qv::test::runTool (buildPath (QV_RENDER_TOOL), arguments, folder);
}

std::string fixture (const std::string& name)
{
    return (sourcePath ("tests/tools/qv-render/fixtures") / name).string();
}

// Puts the project first and the value of "--out" last. The order matters to callers: one test
// replaces back() to change the output path, others append further options behind it.
std::vector<std::string> renderArguments (const std::string& project, const std::string& size, int frames, double fps)
{
    // The relative "out.png" is looked up by the tests as folder / "out.png", so it counts on the
    // tool running inside the temporary folder. std::to_string writes a double with six decimals,
    // so 30.0 becomes "30.000000".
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
        // Red, green, blue and alpha of the middle pixel, 0 to 255. Feedback after four frames has
        // a blue of 102 + 68 = 170; a TIME of 0.375 is 0.375 * 255 = 95.6, hence the red of 96.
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
        // A new folder for each row, so a picture from an earlier row cannot stand in for one that
        // was not written.
        testing::TemporaryFolder folder;
        const auto run = runTool (renderArguments (row.project, "8x6", row.frames, row.fps), folder);
        ASSERT_EQ (run.exitCode, 0) << run.errors;
        const auto image = readPNG (folder / "out.png");
        ASSERT_EQ (image.width, 8);
        ASSERT_EQ (image.height, 6);
        EXPECT_TRUE (near (image.middle(), row.expected)) << describe (image.middle());
    }
}

TEST (QvRenderTool, RendersAVideoLayerAtItsSyncedPosition)
{
    // A movie whose frames show their numbers, synced half way in and a quarter of the way in:
    // each run shows exactly that frame, however fast the movie decodes.
    testing::TemporaryFolder folder;
    // With 48 frames, progress 0.5 falls on frame 24 and 0.25 on frame 12, the pairs the loop
    // expects.
    const auto movie = numberedMovie (folder, "24", 48);
    for (const auto& [progress, frame] : { std::pair { 0.5, 24 }, std::pair { 0.25, 12 } })
    {
        const auto project = folder / "video.json";
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before the tool opens it. Truncating lets the second pass replace the
        // project of the first.
        std::ofstream (project, std::ios::trunc) << projectWithItems ({ videoLayerItem (movie, true, progress) }).dump();
        const auto run = runTool (renderArguments (project.string(), std::to_string (movieWidth) + "x" + std::to_string (movieHeight), 3, 30.0),
                                  folder);
        ASSERT_EQ (run.exitCode, 0) << run.errors;
        const auto image = readPNG (folder / "out.png");
        ASSERT_EQ (image.width, movieWidth);
        // Both passes write the same out.png, but their frame numbers differ, so a picture left
        // over from the first pass would fail the second.
        EXPECT_EQ (frameNumberOf (image.rgba), frame) << "progress " << progress;
    }

    // A plain colour movie playing freely shows its colour.
    const auto colour = colourMovie (folder, "colour", "0x3366CC", 30);
    const auto project = folder / "colour.json";
    std::ofstream (project, std::ios::trunc) << projectWithItems ({ videoLayerItem (colour) }).dump();
    const auto run = runTool (renderArguments (project.string(), std::to_string (movieWidth) + "x" + std::to_string (movieHeight), 3, 30.0), folder);
    ASSERT_EQ (run.exitCode, 0) << run.errors;
    // 0x3366CC is (51, 102, 204) in decimal.
    EXPECT_TRUE (near (readPNG (folder / "out.png").middle(), { 51, 102, 204, 255 }, 8))
        << describe (readPNG (folder / "out.png").middle());
}

TEST (QvRenderTool, RendersATextLayerOnOneLineInsideItsMargins)
{
    testing::TemporaryFolder folder;
    const auto run = runTool (renderArguments (fixture ("Text.json"), "640x360", 3, 30.0), folder);
    ASSERT_EQ (run.exitCode, 0) << run.errors;
    const auto image = readPNG (folder / "out.png");
    ASSERT_EQ (image.width, 640);
    ASSERT_EQ (image.height, 360);

    // Finds the bounding box of the white ink. The bounds start inside out, left and top past the
    // picture and right and bottom at -1, so the first bright pixel sets all four. A picture
    // without ink leaves right at -1, which the assertion after the loop catches before the other
    // bounds are compared.
    int left = image.width, right = -1, top = image.height, bottom = -1;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.at (x, y)[0] > 200)
            {
                left = std::min (left, x);
                right = std::max (right, x);
                top = std::min (top, y);
                bottom = std::max (bottom, y);
            }
    ASSERT_GE (right, 0) << "no white ink";
    // The margins are 40 pixels on all sides: 640 - 40 = 600 across and 360 - 40 = 320 down.
    EXPECT_GE (left, 40);
    EXPECT_LE (right, 600);
    EXPECT_GE (top, 40);
    EXPECT_LE (bottom, 320);
    EXPECT_GT (right - left, 300) << "the word fills the width it has";
    // The middle of the ink should lie near the middle of the picture, 640 / 2 = 320. The 24
    // pixels of slack allow for letters whose ink is not symmetrical.
    EXPECT_NEAR ((left + right) / 2.0, 320.0, 24.0);
    EXPECT_TRUE (near (image.at (10, 10), { 0, 0, 0, 0 })) << "nothing around the text: " << describe (image.at (10, 10));
}

TEST (QvRenderTool, RendersA3DSceneOfAModelFileLitByItsOmniLight)
{
    testing::TemporaryFolder folder;
    const auto project = folder / "scene.json";
    // The cube's model file is written into the same folder while the project text is being built,
    // so both exist before the tool starts.
    std::ofstream (project, std::ios::trunc)
        << projectWithItems ({ sourceItem ("scn3d", testing::sceneRecord (testing::writeCubeOBJ (folder.path))) }).dump();
    const auto run = runTool (renderArguments (project.string(), "128x128", 3, 30.0), folder);
    ASSERT_EQ (run.exitCode, 0) << run.errors;
    const auto image = readPNG (folder / "out.png");
    ASSERT_EQ (image.width, 128);
    // The front face spans columns and rows 48 to 79; yellow at half strength on white.
    const struct { int x, y; bool inside; } probes[] = {
        { 64, 64, true }, { 50, 50, true }, { 77, 77, true }, { 44, 64, false }, { 84, 64, false }, { 64, 10, false },
    };
    for (const auto& probe : probes)
    {
        // The inner corner probes lie 2 pixels within the face (50 and 77 against 48 and 79), the
        // side ones 4 and 5 pixels beyond it (44 and 84). A face shifted or scaled by several
        // pixels therefore fails at one of them. Outside, the picture must be fully transparent,
        // not merely black.
        const auto pixel = image.at (probe.x, probe.y);
        const std::vector<int> expected = probe.inside ? std::vector<int> { 128, 128, 0, 255 } : std::vector<int> { 0, 0, 0, 0 };
        EXPECT_TRUE (near (pixel, expected, 6)) << probe.x << ", " << probe.y << ": " << describe (pixel);
    }
}

TEST (QvRenderTool, AMaskedLayerShowsOnlyInsideItsShape)
{
    testing::TemporaryFolder folder;
    const auto run = runTool (renderArguments (fixture ("Masked.json"), "64x36", 3, 30.0), folder);
    ASSERT_EQ (run.exitCode, 0) << run.errors;
    const auto image = readPNG (folder / "out.png");
    ASSERT_EQ (image.width, 64);
    // The square covers pixels 24 to 39 across and 10 to 25 down.
    const struct { int x, y; bool inside; } probes[] = {
        { 32, 18, true }, { 25, 11, true }, { 38, 24, true },
        { 20, 18, false }, { 44, 18, false }, { 32, 6, false }, { 32, 30, false }, { 2, 2, false },
    };
    for (const auto& probe : probes)
    {
        // The inner corner probes sit 1 pixel within the square, the nearest outer ones 4 or 5
        // pixels away from it, so all four edges are held from both sides. What the mask hides has
        // to be transparent, alpha included.
        const auto pixel = image.at (probe.x, probe.y);
        const std::vector<int> expected = probe.inside ? std::vector<int> { 51, 102, 153, 255 } : std::vector<int> { 0, 0, 0, 0 };
        EXPECT_TRUE (near (pixel, expected, 2)) << probe.x << ", " << probe.y << ": " << describe (pixel);
    }
}

TEST (QvRenderTool, TheSameRunGivesTheSamePictures)
{
    testing::TemporaryFolder folder;
    auto arguments = renderArguments (fixture ("Clock.json"), "4x4", 5, 3.0);
    ASSERT_EQ (runTool (arguments, folder).exitCode, 0);
    // The picture is kept in memory because the next run overwrites the same out.png.
    const auto first = readPNG (folder / "out.png");
    ASSERT_EQ (runTool (arguments, folder).exitCode, 0);
    EXPECT_EQ (readPNG (folder / "out.png").rgba, first.rgba);

    // Another frame rate is another moment of the clock.
    ASSERT_EQ (runTool (renderArguments (fixture ("Clock.json"), "4x4", 5, 7.0), folder).exitCode, 0);
    // Five frames end on frame number 4. At 3 per second that is 4/3 s, at 7 per second 4/7 s; by
    // the reckoning of the first test's clock row TIME is about 0.333 against 0.143, so the
    // pictures must differ.
    EXPECT_NE (readPNG (folder / "out.png").rgba, first.rgba);
}

TEST (QvRenderTool, EveryFrameGoesIntoTheFolderWhenAsked)
{
    testing::TemporaryFolder folder;
    auto arguments = renderArguments (fixture ("Feedback.json"), "4x4", 3, 30.0);
    // The tool makes the "frames" folder itself; the test does not create it beforehand.
    arguments.insert (arguments.end(), { "--every", "frames" });
    const auto run = runTool (arguments, folder);
    ASSERT_EQ (run.exitCode, 0) << run.errors;

    for (int frame = 0; frame < 3; ++frame)
    {
        // Frame numbers start at 0 and have four digits. Gluing one digit to "frame-000" holds
        // only below frame 10.
        const auto image = readPNG (folder / "frames" / ("frame-000" + std::to_string (frame) + ".png"));
        ASSERT_EQ (image.width, 4) << "frame " << frame;
        // Frame n has been through n + 1 additions of 17, so blue reads 119, 136 and 153. This
        // shows that each file holds its own frame and not the last picture three times.
        EXPECT_TRUE (near (image.middle(), { 204, 153, 102 + (frame + 1) * 17, 255 })) << describe (image.middle());
    }
    EXPECT_FALSE (std::filesystem::exists (folder / "frames" / "frame-0003.png"));
    // "--every" comes on top of "--out": the last frame is written to both places.
    EXPECT_EQ (readPNG (folder / "out.png").rgba, readPNG (folder / "frames" / "frame-0002.png").rgba);
}

TEST (QvRenderTool, TimingsGiveOneLinePerFrameAndTheMediansOfTheFurtherFrames)
{
    testing::TemporaryFolder folder;
    auto arguments = renderArguments (fixture ("Stack.json"), "4x4", 3, 30.0);
    arguments.push_back ("--timings");
    const auto run = runTool (arguments, folder);
    ASSERT_EQ (run.exitCode, 0) << run.errors;

    std::istringstream lines (run.output);
    std::vector<std::string> printed;
    for (std::string line; std::getline (lines, line);)
        printed.push_back (line);
    // Three frame lines and one summary line. It is an assertion because the indexing below needs
    // all four.
    ASSERT_EQ (printed.size(), 4u) << run.output;
    for (std::size_t i = 0; i < 3; ++i)
    {
        double wall = -1.0, cpu = -1.0;
        const auto prefix = "frame 000" + std::to_string (i) + ": ";
        ASSERT_TRUE (printed[i].starts_with (prefix)) << printed[i];
        // A result of 2 means that both numbers were converted and that the words between them
        // matched.
        ASSERT_EQ (std::sscanf (printed[i].c_str() + prefix.size(), "%lf ms wall, %lf ms render-thread CPU", &wall, &cpu), 2)
            << printed[i];
        // Wall time has to pass for a frame, while the CPU time of the render thread may read as
        // zero.
        EXPECT_GT (wall, 0.0) << printed[i];
        EXPECT_GE (cpu, 0.0) << printed[i];
    }
    // The first frame loads the shaders: the summary is of the two after it.
    EXPECT_TRUE (printed[3].starts_with ("each further frame (median of 2): ")) << printed[3];
    EXPECT_TRUE (printed[3].ends_with (" ms render-thread CPU")) << printed[3];
}

TEST (QvRenderTool, AValueMappedToAnAudioBandFollowsTheAudioFile)
{
    // The shader's grey level is mapped to the high band; a 4 kHz tone lies inside it. A second
    // of silence, a second of tone, a second of silence, rendered at 10 frames a second.
    testing::TemporaryFolder folder;
    testing::writeToneWav (folder / "burst.wav", { { 1.0, 0.0, 0.0 }, { 1.0, 4000.0, 0.5 }, { 1.0, 0.0, 0.0 } });
    // Thirty frames at 10 per second cover the three seconds: frames 0 to 9 are silent, 10 to 19
    // carry the tone, 20 to 29 are silent again. The frames probed below lie at 0.9, 1.1, 1.9 and
    // 2.9 s.
    auto arguments = renderArguments (fixture ("AudioBand.json"), "4x4", 30, 10.0);
    arguments.insert (arguments.end(), { "--audio", (folder / "burst.wav").string(), "--every", "frames" });
    const auto run = runTool (arguments, folder);
    ASSERT_EQ (run.exitCode, 0) << run.errors;

    // Reads the frame's file again at each call, so it shows whichever run wrote the folder last.
    // The red channel is enough for a grey picture.
    const auto grey = [&] (int frame) {
        char name[32];
        std::snprintf (name, sizeof name, "frame-%04d.png", frame);
        return readPNG (folder / "frames" / name).middle()[0];
    };
    EXPECT_LT (grey (9), 10) << "silence leaves the value at rest";
    EXPECT_GT (grey (11), 150) << "the tone raises it on the frame that hears it";
    EXPECT_GT (grey (19), 150) << "and holds it while it sounds";
    // Compared with the level during the tone and not with zero, because the value may still be on
    // its way down.
    EXPECT_LT (grey (29), grey (19) / 2) << "silence lets it fall again";

    // The same file gives the same pictures every time; silence gives another picture.
    const auto burst = readPNG (folder / "frames" / "frame-0015.png").rgba;
    const auto again = runTool (arguments, folder);
    ASSERT_EQ (again.exitCode, 0) << again.errors;
    EXPECT_EQ (readPNG (folder / "frames" / "frame-0015.png").rgba, burst);

    testing::writeToneWav (folder / "silence.wav", { { 3.0, 0.0, 0.0 } });
    // The list ends in "--audio", the path, "--every", "frames", so the path is third from the
    // end. Appending another option above would shift this index.
    arguments[arguments.size() - 3] = (folder / "silence.wav").string();
    ASSERT_EQ (runTool (arguments, folder).exitCode, 0);
    EXPECT_NE (readPNG (folder / "frames" / "frame-0015.png").rgba, burst);
    EXPECT_LT (readPNG (folder / "frames" / "frame-0015.png").middle()[0], 10);
}

TEST (QvRenderTool, AnAudioFileThatCannotBeReadFailsWithItsName)
{
    testing::TemporaryFolder folder;
    // This file exists but holds no audio, while missing.wav is never created: one name fails on
    // its content, the other on opening.
    std::ofstream (folder / "noise.wav") << "not a sound";
    for (const auto* name : { "noise.wav", "missing.wav" })
    {
        SCOPED_TRACE (name);
        auto arguments = renderArguments (fixture ("AudioBand.json"), "4x4", 1, 30.0);
        arguments.insert (arguments.end(), { "--audio", (folder / name).string() });
        const auto run = runTool (arguments, folder);
        // The exit code for a run that fails at its work; arguments that cannot be used give 2
        // instead.
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_NE (run.errors.find (name), std::string::npos) << run.errors;
        // A failed run must leave no picture that a caller could take for a result.
        EXPECT_FALSE (std::filesystem::exists (folder / "out.png"));
    }
}

TEST (QvRenderTool, AProjectThatCannotBeReadFailsWithItsError)
{
    struct Row
    {
        const char* name;
        std::string project;
        // A part of the expected error output, searched for anywhere in it, so the wording around
        // it is free to change.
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
        // The last row names "Empty.qvl" relative to the folder the tool runs in, so the empty
        // package has to be made anew in each row's folder. The other rows do not use it.
        std::filesystem::create_directory (folder / "Empty.qvl");
        const auto run = runTool (renderArguments (row.project, "4x4", 1, 30.0), folder);
        EXPECT_NE (run.exitCode, 0);
        EXPECT_NE (run.errors.find (row.message), std::string::npos) << run.errors;
        EXPECT_FALSE (std::filesystem::exists (folder / "out.png"));
    }
}

TEST (QvRenderTool, AShaderThatDoesNotLoadFailsTheRunWithItsError)
{
    // The project reads, but its only shader does not compile: the picture would be black, not
    // what the project describes.
    testing::TemporaryFolder folder;
    const auto run = runTool (renderArguments (fixture ("BrokenShader.json"), "4x4", 2, 30.0), folder);
    // A shader error counts as a failed run even though the project itself was read. The message
    // names the frame and the shader first, then passes on the compiler's own reason, which must
    // mention the undeclared name.
    EXPECT_EQ (run.exitCode, 1) << run.errors;
    EXPECT_NE (run.errors.find ("qv-render: frame 0 is not the project's picture: shader \"Broken\": "), std::string::npos)
        << run.errors;
    EXPECT_NE (run.errors.find ("undeclaredColour"), std::string::npos) << "the compiler's reason follows: " << run.errors;
    EXPECT_FALSE (std::filesystem::exists (folder / "out.png"));
}

// qv-render started in the background with its temporary files under the folder.
class BackgroundRender
{
public:
    // Builds the argument and environment lists, then starts the tool without waiting for it. No
    // working directory is set, so the child inherits the one of the test process and needs full
    // paths for its output.
    BackgroundRender (const std::vector<std::string>& arguments, const testing::TemporaryFolder& folder)
    {
        // The new TMPDIR goes in first and an inherited one is skipped below, so the child sees
        // exactly one value and puts its temporary files where the test can look for them.
        std::vector<std::string> environment { "TMPDIR=" + folder.path.string() };
        for (char** each = environ; *each != nullptr; ++each)
            if (! std::string_view (*each).starts_with ("TMPDIR="))
                environment.emplace_back (*each);

        std::vector<std::string> words { buildPath (QV_RENDER_TOOL).string() };
        words.insert (words.end(), arguments.begin(), arguments.end());
        // posix_spawn wants arrays of char* that end in a null pointer. The pointers refer to the
        // strings' own buffers, so the strings must neither change nor go away before the spawn.
        // That is why the lambda takes them by reference.
        const auto pointers = [] (std::vector<std::string>& strings) {
            std::vector<char*> result;
            for (auto& each : strings)
                result.push_back (each.data());
            result.push_back (nullptr);
            return result;
        };
        auto argv = pointers (words);
        auto envp = pointers (environment);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        // Error output is kept in a file so that the test can print it when the expected frame
        // does not appear in time; ordinary output is thrown away.
        const auto errors = (folder / "stderr.txt").string();
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // posix_spawn returns 0 on success and an error number otherwise, and it writes the
        // process id into child. The first word is used as a path, without a search through PATH.
        started = posix_spawn (&child, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
        posix_spawn_file_actions_destroy (&actions);
    }

    // Covers an assertion that leaves the test early, which would otherwise leave a render of
    // 100000 frames running. The test declares the folder before the render, so the process is
    // dead before the folder object is destroyed.
    ~BackgroundRender()
    {
        if (started && ! waited)
        {
            ::kill (child, SIGKILL);
            ::waitpid (child, nullptr, 0);
        }
    }

    // A copy would kill and wait for the same process a second time.
    BackgroundRender (const BackgroundRender&) = delete;
    BackgroundRender& operator= (const BackgroundRender&) = delete;

    // The wait status once it ended.
    int waitForExit()
    {
        int status = 0;
        ::waitpid (child, &status, 0);
        // Once waited for, the process id may be given to another process; the flag keeps the
        // destructor from signalling it.
        waited = true;
        return status;
    }

    bool started = false;
    // Meaningful only when started is true.
    pid_t child = 0;

private:
    bool waited = false;
};

// Polls the condition every 20 ms and gives up after 60 seconds with false. The condition is
// tested before the clock, so one that already holds returns at once. The steady clock keeps the
// limit independent of changes to the system time.
bool waitFor (const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    while (! condition())
    {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    return true;
}

TEST (QvRenderTool, AStoppedRenderRemovesItsTemporaryFolderAndExitsWithTheSignal)
{
    for (const int signal : { SIGTERM, SIGINT })
    {
        SCOPED_TRACE (signal);
        testing::TemporaryFolder folder;
        // Far more frames than the test waits for, every one written, so the run is surely busy.
        auto arguments = renderArguments (fixture ("Stack.json"), "8x6", 100000, 30.0);
        // back() is still the value of "--out" here, because nothing has been appended yet. It
        // becomes a path in the folder since BackgroundRender does not change the working
        // directory.
        arguments.back() = (folder / "out.png").string();
        arguments.insert (arguments.end(), { "--every", (folder / "frames").string() });
        BackgroundRender render (arguments, folder);
        ASSERT_TRUE (render.started);

        // The temporary folder holds the project's shader files while the frames go on.
        const auto scratch = folder / ("qv-render-" + std::to_string (render.child));
        // The third frame on disk proves that start-up is over and that rendering is under way
        // when the signal is sent.
        ASSERT_TRUE (waitFor ([&] { return std::filesystem::exists (folder / "frames" / "frame-0002.png"); }))
            << readText (folder / "stderr.txt");
        EXPECT_TRUE (std::filesystem::is_directory (scratch));

        ASSERT_EQ (::kill (render.child, signal), 0);
        const int status = render.waitForExit();
        ASSERT_TRUE (WIFEXITED (status)) << "it ended by itself, not by the signal";
        // The shell's convention for a process ended by a signal: SIGTERM, 15, gives 143 and
        // SIGINT, 2, gives 130. The tool has to return this code itself after cleaning up.
        EXPECT_EQ (WEXITSTATUS (status), 128 + signal);
        EXPECT_FALSE (std::filesystem::exists (scratch));
        EXPECT_FALSE (std::filesystem::exists (folder / "out.png")) << "the last frame was never reached";
    }
}

TEST (QvRenderTool, RefusesArgumentsItCannotUse)
{
    // Each row spoils one thing: a width of zero, no frames, a rate that is not a number, no
    // output, no project, an unknown option.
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
        // Code 2 together with the usage text sets refused arguments apart from a run that failed,
        // which gives 1.
        EXPECT_EQ (run.exitCode, 2) << run.errors;
        EXPECT_NE (run.errors.find ("usage: qv-render"), std::string::npos) << run.errors;
    }
}

TEST (QvRenderTool, HelpSaysThereIsNoRealTimeLoop)
{
    testing::TemporaryFolder folder;
    const auto run = runTool ({ "--help" }, folder);
    EXPECT_EQ (run.exitCode, 0);
    // Help goes to standard output with exit code 0. The search text contains the line break, so
    // wrapping the help text differently makes this fail.
    EXPECT_NE (run.output.find ("no\nreal-time loop"), std::string::npos) << run.output;
}

} // namespace
} // namespace qv::test
