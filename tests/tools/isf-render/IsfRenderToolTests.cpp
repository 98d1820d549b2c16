/*
 * Runs the built isf-render program as a separate process and judges it by its exit code, its
 * error text and the PNG it leaves. Each test makes temporary folders, and the local runTool
 * starts the program from one of them, so relative names such as "out.png" land there. Successful
 * runs are checked by the size and one pixel of the image; failing runs must give a reason and
 * leave no image.
 */
#include "platform/image/PNGEncoder.h"

#include "support/PNGImage.h"
#include "support/TemporaryFolder.h"
#include "support/TestPaths.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qv::test {
namespace {

ToolRun runTool (const std::vector<std::string>& arguments, const testing::TemporaryFolder& folder)
{
    // The qualified name is needed: inside this unnamed namespace the two-argument runTool hides
    // the shared one with three.
    return qv::test::runTool (buildPath (QV_ISF_RENDER), arguments, folder);
}

std::string shader (const std::string& name)
{
    return (sourcePath ("tests/render/isf/shaders") / name).string();
}

TEST (IsfRenderTool, RendersShadersIntoPNGs)
{
    testing::TemporaryFolder folder;
    // An input image, top row first: red, green over blue, white.
    const unsigned char input[] = { 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255 };
    ASSERT_TRUE (writePNGFile (folder / "input.png", { input, 2, 2, 0 }));

    struct Row
    {
        const char* name;
        std::vector<std::string> arguments;
        int width, height;
        int x, y;
        std::vector<int> expected;
    };
    // Expected colours are RGBA bytes. In the first row 0.125 * 255 = 31.9 gives 32 and 0.875 *
    // 255 = 223.1 gives 223. An offset of 0.5 turns the first into 0.625 * 255 = 159.4, hence 159,
    // and 0.3 seconds gives 76.5, hence 77. Both Invert rows start from green (0, 255, 0) and
    // expect (255, 0, 255).
    const Row rows[] = {
        // Pixel (0, 0) is the top left: normalised position (0.125, 0.875).
        { "generator with its defaults", { shader ("Gradient.fs"), "--size", "4x4", "--frames", "1", "--fps", "30", "--out", "out.png" },
          4, 4, 0, 0, { 32, 223, 128, 20 } },
        { "generator with values set", { shader ("Gradient.fs"), "--size", "4x4", "--frames", "1", "--fps", "30",
            "--set", "level=40", "--set", "tint=0,0,1", "--set", "offset=0.5,0", "--out", "out.png" },
          4, 4, 0, 0, { 159, 223, 255, 40 } },
        // Four frames at 10 per second: the last is at 0.3 seconds, frame index 3.
        { "time advancing at the frame rate", { shader ("Clock.fs"), "--size", "2x2", "--frames", "4", "--fps", "10", "--out", "out.png" },
          2, 2, 1, 1, { 77, 3, 0, 255 } },
        // The test pattern's top-left corner is (0, 255, 0) on a clear checker square.
        { "effect over the test pattern", { shader ("Invert.fs"), "--size", "32x32", "--frames", "1", "--fps", "30", "--out", "out.png" },
          32, 32, 0, 0, { 255, 0, 255, 255 } },
        { "effect over an input image", { shader ("Invert.fs"), "--size", "2x2", "--frames", "2", "--fps", "30", "--input", "input.png", "--out", "out.png" },
          2, 2, 1, 0, { 255, 0, 255, 255 } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // The rows share one folder and one output name; without this, an image from the row
        // before could pass for this row's.
        std::filesystem::remove (folder / "out.png");
        const auto run = runTool (row.arguments, folder);
        // A failed ASSERT ends the whole test, later rows included, because there may be no image
        // to read. The size checks below likewise come before the pixel is looked up.
        ASSERT_EQ (run.exitCode, 0) << run.errors;
        const auto image = readPNG (folder / "out.png");
        ASSERT_EQ (image.width, row.width);
        ASSERT_EQ (image.height, row.height);
        EXPECT_TRUE (near (image.at (row.x, row.y), row.expected)) << describe (image.at (row.x, row.y));
    }
}

TEST (IsfRenderTool, FindsImportedImagesBesideTheShaderWhereverItRuns)
{
    // Two folders keep the shader and its image apart from the working folder. The palette exists
    // only beside the shader, so looking for it in the working folder would find nothing.
    testing::TemporaryFolder shaderFolder, workFolder;
    std::filesystem::copy_file (shader ("Imported.fs"), shaderFolder / "Imported.fs");
    std::filesystem::create_directories (shaderFolder / "images");
    const unsigned char palette[] = { 10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255 };
    ASSERT_TRUE (writePNGFile (shaderFolder / "images/palette.png", { palette, 3, 1, 0 }));

    const auto run = runTool ({ (shaderFolder / "Imported.fs").string(), "--size", "3x1", "--frames", "1", "--fps", "30", "--out", "out.png" }, workFolder);
    ASSERT_EQ (run.exitCode, 0) << run.errors;
    const auto image = readPNG (workFolder / "out.png");
    ASSERT_EQ (image.width, 3);
    // Pixel 2 is the last of the three palette pixels, hence 70, 80, 90. The alpha of 3 is not the
    // palette's, which is 255 throughout.
    EXPECT_TRUE (near (image.at (2, 0), { 70, 80, 90, 3 })) << describe (image.at (2, 0));
}

TEST (IsfRenderTool, FailuresGoToStandardErrorWithANonZeroExit)
{
    testing::TemporaryFolder folder;
    struct Row
    {
        const char* name;
        std::vector<std::string> arguments;
        const char* message;
    };
    // Added after a row's own arguments by the helper below. The "missing option" and "bad size"
    // rows spell out their whole command line because they have to differ from this part.
    const std::vector<std::string> common { "--size", "4x4", "--frames", "1", "--fps", "30", "--out", "out.png" };
    const auto with = [&] (std::vector<std::string> first) {
        first.insert (first.end(), common.begin(), common.end());
        return first;
    };
    // Each message is only a fragment looked for in the error text, so the words around it can
    // change without breaking a row.
    const Row rows[] = {
        { "compile error with its line", with ({ shader ("Broken.fs") }), "line 9" },
        { "missing shader file", with ({ "nowhere.fs" }), "does not exist" },
        { "unknown input", with ({ shader ("Gradient.fs"), "--set", "nothing=1" }), "no input named \"nothing\"" },
        { "value of the wrong kind", with ({ shader ("Gradient.fs"), "--set", "tint=red" }), "not a value for the color input" },
        { "missing input image", with ({ shader ("Invert.fs"), "--input", "absent.png" }), "absent.png" },
        { "missing option", { shader ("Gradient.fs"), "--size", "4x4", "--fps", "30", "--out", "out.png" }, "--frames is missing" },
        { "bad size", { shader ("Gradient.fs"), "--size", "0x4", "--frames", "1", "--fps", "30", "--out", "out.png" }, "--size must be" },
        { "unknown option", with ({ shader ("Gradient.fs"), "--colour", "red" }), "unknown option --colour" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto run = runTool (row.arguments, folder);
        EXPECT_NE (run.exitCode, 0);
        EXPECT_NE (run.errors.find (row.message), std::string::npos) << run.errors;
        // No row may write the image, so the folder can be shared without clearing it between
        // runs.
        EXPECT_FALSE (std::filesystem::exists (folder / "out.png"));
    }
}

TEST (IsfRenderTool, AHostileInputImageExitsNonZeroWithTheReason)
{
    testing::TemporaryFolder folder;
    struct Row
    {
        const char* fixture;
        const char* message;
    };
    const Row rows[] = {
        { "pgm-16-bit.pgm", "neither a PNG nor a JPEG" },
        { "jpeg-huffman-counts.jpg", "The JPEG image cannot be decoded" },
        { "jpeg-progressive-undefined-table.jpg", "The JPEG image cannot be decoded" },
        { "png-claims-4112-square.png", "The image is 4112x4112 pixels" },
        { "png-claims-8192-square.png", "The image is 8192x8192 pixels" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.fixture);
        // The tool runs from the temporary folder, so the fixture is passed by its path in the
        // source tree and not by its bare name.
        const auto input = sourcePath ("tests/platform/image/hostile") / row.fixture;
        const auto run = runTool ({ shader ("Invert.fs"), "--size", "4x4", "--frames", "1", "--fps", "30",
                                    "--input", input.string(), "--out", "out.png" }, folder);
        // Exactly 1, not just non-zero: a process ended by a signal shows up as another code, so a
        // crash while decoding fails here.
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_NE (run.errors.find (row.message), std::string::npos) << run.errors;
        // The bare file name is enough to look for, as it is the last part of the path passed in.
        EXPECT_NE (run.errors.find (row.fixture), std::string::npos) << "names the file: " << run.errors;
        EXPECT_FALSE (std::filesystem::exists (folder / "out.png"));
    }
}

} // namespace
} // namespace qv::test
