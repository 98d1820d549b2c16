/*
 * Runs the built qv-gallery program through "env -u DISPLAY", so that it has no X display even
 * when the tests do. One test reads back the screenshot and samples its pixels; the other checks
 * that bad arguments and an unwritable target give a non-zero exit and a reason on standard error.
 */
#include "support/PNGImage.h"
#include "support/TemporaryFolder.h"
#include "support/TestPaths.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace qv::test {
namespace {

TEST (QvGalleryTool, ScreenshotPaintsEveryControlHeadlessAndExits)
{
    testing::TemporaryFolder folder;
    // No display: the screenshot never opens a window.
    const auto run = runTool ("env", { "-u", "DISPLAY", buildPath (QV_GALLERY_TOOL).string(), "--screenshot", "gallery.png" }, folder);
    ASSERT_EQ (run.exitCode, 0) << run.errors;

    const auto image = readPNG (folder / "gallery.png");
    ASSERT_EQ (image.width, 1280);
    EXPECT_GT (image.height, 2000);

    // A page of controls, not a blank one: many colours, the accent among them.
    std::set<std::uint32_t> colours;
    bool accentSeen = false;
    // Steps of 3 both ways look at about one pixel in nine, which keeps the scan of a large page
    // short.
    for (int y = 0; y < image.height; y += 3)
        for (int x = 0; x < image.width; x += 3)
        {
            const auto pixel = image.at (x, y);
            // Packs red, green and blue into one number, leaving alpha out: (202, 54, 5) becomes
            // 0xCA3605.
            colours.insert (static_cast<std::uint32_t> (pixel[0] << 16 | pixel[1] << 8 | pixel[2]));
            accentSeen = accentSeen || near (pixel, { 202, 54, 5, 255 }, 8);
        }
    EXPECT_GT (colours.size(), 200u);
    EXPECT_TRUE (accentSeen);
}

TEST (QvGalleryTool, BadArgumentsAndUnwritableFilesFail)
{
    struct Row
    {
        std::vector<std::string> arguments;
        const char* message;
    };
    const Row rows[] = {
        { { "--nonsense" }, "usage: qv-gallery" },
        { { "--screenshot" }, "usage: qv-gallery" },
        { { "--screenshot", "no-such-folder/gallery.png" }, "cannot write" },
    };
    for (const auto& row : rows)
    {
        testing::TemporaryFolder folder;
        auto arguments = row.arguments;
        // These go in front because env reads its own options first, then the program, then that
        // program's arguments.
        arguments.insert (arguments.begin(), { "-u", "DISPLAY", buildPath (QV_GALLERY_TOOL).string() });
        const auto run = runTool ("env", arguments, folder);
        EXPECT_NE (run.exitCode, 0) << row.arguments.front();
        EXPECT_NE (run.errors.find (row.message), std::string::npos) << run.errors;
    }
}

} // namespace
} // namespace qv::test
