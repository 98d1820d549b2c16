/*
 * Runs readArguments for a small made-up tool and checks what it hands out and which problem it
 * reports. The helper read() supplies the two callbacks, one for flags and one for options with a
 * value, and gathers the problem, the subject and what the callbacks took into an Outcome. One
 * test compares the problem for a table of command lines; the other follows accepted values to
 * where they end up.
 */
#include "ArgumentReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::tools {
namespace {

// A tool with one flag (--quick), one flag that stops the reading (--help) and one option of its
// own (--tag, which refuses "bad").
struct Outcome
{
    std::string problem;
    std::filesystem::path subject;
    bool quick = false;
    std::vector<std::string> tags;
    int width = 0;
};

Outcome read (const std::vector<std::string>& arguments)
{
    Outcome outcome;
    FrameOptions frame;
    const auto problem = readArguments (
        arguments, "scene", outcome.subject, frame,
        [&] (const std::string& argument) {
            // Stopping gives no problem even when the command line is incomplete: "--help --colour
            // red" has no scene, yet its row expects an empty text.
            if (argument == "--help")
                return Flag::stop;
            if (argument != "--quick")
                return Flag::none;
            outcome.quick = true;
            return Flag::taken;
        },
        [&] (const std::string& option, const std::string& value) -> std::optional<std::string> {
            // The "unknown option" text is made here, so its rows show that a name the frame
            // options do not know reaches this callback and that the text comes back unchanged.
            if (option != "--tag")
                return "unknown option " + option;
            if (value == "bad")
                return "--tag refuses \"bad\"";
            outcome.tags.push_back (value);
            return std::nullopt;
        });
    outcome.problem = problem.value_or ("");
    // Only the width is kept, enough to show that --size reached the frame options: "4x3" gives 4.
    outcome.width = frame.width;
    return outcome;
}

const std::vector<std::string> complete { "a.fs", "--size", "4x3", "--frames", "2", "--fps", "30", "--out", "o.png" };

// Takes the arguments by value, so the shared complete list stays as it is for the next row.
std::vector<std::string> plus (std::vector<std::string> arguments, const std::vector<std::string>& more)
{
    arguments.insert (arguments.end(), more.begin(), more.end());
    return arguments;
}

TEST (ArgumentReader, ReadsInOrderAndStopsAtTheFirstProblem)
{
    struct Row
    {
        const char* name;
        std::vector<std::string> arguments;
        std::string problem;
    };
    // Several rows hold two faults to fix which one is named: "a.fs --size 0x0" also lacks
    // --frames, but the bad value is met first.
    const std::vector<Row> rows {
        { "complete", complete, "" },
        { "own option and flag among them", plus (complete, { "--quick", "--tag", "x" }), "" },
        { "no subject", { "--size", "4x3", "--frames", "2", "--fps", "30", "--out", "o.png" }, "no scene given" },
        { "second subject", plus (complete, { "b.fs" }), "more than one scene given: \"b.fs\"" },
        { "last option without its value", plus (complete, { "--tag" }), "--tag needs a value" },
        { "frame option without its value", { "a.fs", "--out" }, "--out needs a value" },
        { "value that looks like an option is a value", plus (complete, { "--tag", "--quick" }), "" },
        { "unknown option", plus (complete, { "--colour", "red" }), "unknown option --colour" },
        { "own option refuses its value", plus (complete, { "--tag", "bad" }), "--tag refuses \"bad\"" },
        { "bad frame value before a missing one", { "a.fs", "--size", "0x0" },
          "--size must be WIDTHxHEIGHT, each 1 to 8192: \"0x0\"" },
        { "subject checked before frame options", { "--size", "4x3" }, "no scene given" },
        { "first missing frame option", { "a.fs", "--size", "4x3", "--out", "o.png" }, "--frames is missing" },
        { "stop flag ends the reading", { "--help", "--colour", "red" }, "" },
        { "problem before the stop flag still counts", { "--colour", "red", "--help" }, "unknown option --colour" },
    };
    for (const auto& row : rows)
        EXPECT_EQ (read (row.arguments).problem, row.problem) << row.name;
}

TEST (ArgumentReader, HandsEachArgumentToWhatReadsIt)
{
    const auto outcome = read (plus (complete, { "--tag", "x", "--quick", "--tag", "y" }));
    EXPECT_EQ (outcome.problem, "");
    EXPECT_EQ (outcome.subject, "a.fs");
    EXPECT_TRUE (outcome.quick);
    EXPECT_EQ (outcome.tags, (std::vector<std::string> { "x", "y" }));
    EXPECT_EQ (outcome.width, 4);
}

} // namespace
} // namespace qv::tools
