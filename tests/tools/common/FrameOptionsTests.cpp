/*
 * Checks how FrameOptions recognises, reads and stores --size, --frames, --fps and --out. An
 * option is first offered to takes(), then read() gives either nothing or the problem's text,
 * missing() names a required option not yet read, and copyTo() hands the values on. The tests
 * cover the limits of each range, the state kept across several reads, and names that belong to
 * the tool itself.
 */
#include "FrameOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::tools {
namespace {

TEST (FrameOptions, ValuesAtTheEdgesOfTheirRanges)
{
    struct Row
    {
        std::string option;
        std::string value;
        std::string problem; // empty when the value is taken
    };
    const std::string sizeProblem = "--size must be WIDTHxHEIGHT, each 1 to 8192: ";
    const std::string framesProblem = "--frames must be a whole number from 1 to 100000: ";
    const std::string fpsProblem = "--fps must be a number above 0 and at most 1000: ";
    // Rows sit on both sides of a limit, such as 8192 taken and 8193 refused. "10x10px" and
    // "30fps" check that text after a valid number is refused, and the row of twenty nines is too
    // large for a 64-bit integer.
    const std::vector<Row> rows {
        { "--size", "1x1", "" },
        { "--size", "8192x8192", "" },
        { "--size", "8193x10", sizeProblem + "\"8193x10\"" },
        { "--size", "0x10", sizeProblem + "\"0x10\"" },
        { "--size", "10x-1", sizeProblem + "\"10x-1\"" },
        { "--size", "10", sizeProblem + "\"10\"" },
        { "--size", "10x10px", sizeProblem + "\"10x10px\"" },
        { "--size", "x10", sizeProblem + "\"x10\"" },
        { "--frames", "1", "" },
        { "--frames", "100000", "" },
        { "--frames", "100001", framesProblem + "\"100001\"" },
        { "--frames", "0", framesProblem + "\"0\"" },
        { "--frames", "2.5", framesProblem + "\"2.5\"" },
        { "--frames", "99999999999999999999", framesProblem + "\"99999999999999999999\"" },
        { "--fps", "1000", "" },
        { "--fps", "0.5", "" },
        { "--fps", "1000.5", fpsProblem + "\"1000.5\"" },
        { "--fps", "0", fpsProblem + "\"0\"" },
        { "--fps", "-30", fpsProblem + "\"-30\"" },
        { "--fps", "nan", fpsProblem + "\"nan\"" },
        { "--fps", "inf", fpsProblem + "\"inf\"" },
        { "--fps", "30fps", fpsProblem + "\"30fps\"" },
        { "--out", "frame.png", "" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.option + " " + row.value);
        // New options for each row, so no row sees a value left by an earlier one.
        FrameOptions options;
        EXPECT_TRUE (FrameOptions::takes (row.option));
        const auto problem = options.read (row.option, row.value);
        EXPECT_EQ (problem.value_or (""), row.problem);
    }
}

TEST (FrameOptions, KeepsWhatItReadsAndNamesTheFirstMissingOption)
{
    FrameOptions options;
    EXPECT_EQ (options.missing().value_or (""), "--size is missing");
    EXPECT_FALSE (options.read ("--size", "640x360"));
    // --frames is named although --fps is missing too: the order is size, frames, fps, whatever
    // order they are read in.
    EXPECT_EQ (options.missing().value_or (""), "--frames is missing");
    EXPECT_FALSE (options.read ("--out", "last.png"));
    EXPECT_FALSE (options.read ("--frames", "12"));
    EXPECT_EQ (options.missing().value_or (""), "--fps is missing");
    // A wrong value leaves the option missing and the value read before it in place.
    EXPECT_TRUE (options.read ("--fps", "0"));
    EXPECT_EQ (options.missing().value_or (""), "--fps is missing");
    EXPECT_FALSE (options.read ("--fps", "29.97"));
    // The refused size must not touch the 640x360 read earlier; the copy below shows that it is
    // still there.
    EXPECT_TRUE (options.read ("--size", "0x0"));
    EXPECT_EQ (options.missing(), std::nullopt);

    // copyTo fills a type it cannot know beforehand, so these member names are what it relies on.
    struct Copy
    {
        int width = 0, height = 0, frames = 0;
        double fps = 0.0;
        std::filesystem::path output;
    } copy;
    options.copyTo (copy);
    EXPECT_EQ (copy.width, 640);
    EXPECT_EQ (copy.height, 360);
    EXPECT_EQ (copy.frames, 12);
    EXPECT_DOUBLE_EQ (copy.fps, 29.97);
    EXPECT_EQ (copy.output, "last.png");
}

TEST (FrameOptions, LeavesOtherOptionsToTheTool)
{
    // "--sizes" and "-size" are close to "--size" and must still be refused: the whole name has to
    // match.
    for (const char* option : { "--input", "--set", "--every", "--timings", "--sizes", "-size", "" })
        EXPECT_FALSE (FrameOptions::takes (option)) << option;
}

} // namespace
} // namespace qv::tools
