#pragma once

#include "support/TemporaryFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace qv::test {

// What one run of a command-line tool gave: its exit code (-1 when it did not exit by itself)
// and what it printed.
struct ToolRun
{
    int exitCode = -1;
    std::string output;
    std::string errors;
};

// The text in single quotes for the shell, its own single quotes kept.
inline std::string shellQuoted (const std::string& text)
{
    std::string result = "'";
    for (const char c : text)
        result += c == '\'' ? std::string ("'\\''") : std::string (1, c);
    return result + "'";
}

inline std::string readText (const std::filesystem::path& file)
{
    std::ifstream in (file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the tool with the arguments from the folder given, capturing what it prints to standard
// output and standard error (kept in the folder as "stdout.txt" and "stderr.txt").
inline ToolRun runTool (const std::string& tool, const std::vector<std::string>& arguments, const testing::TemporaryFolder& folder)
{
    std::string command = "cd " + shellQuoted (folder.path.string()) + " && " + shellQuoted (tool);
    for (const auto& argument : arguments)
        command += " " + shellQuoted (argument);
    command += " > " + shellQuoted ((folder / "stdout.txt").string()) + " 2> " + shellQuoted ((folder / "stderr.txt").string());

    ToolRun run;
    const int status = std::system (command.c_str());
    run.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    run.output = readText (folder / "stdout.txt");
    run.errors = readText (folder / "stderr.txt");
    return run;
}

} // namespace qv::test
