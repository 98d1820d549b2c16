#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qv::tools {

// What one run of qv-render is asked to do.
struct ProjectRenderOptions
{
    std::filesystem::path project;
    int width = 0;
    int height = 0;
    int frames = 0;
    double fps = 0.0;
    std::filesystem::path output;
    // Where every frame goes as frame-0000.png, frame-0001.png ...
    std::optional<std::filesystem::path> everyFrameFolder;
    bool timings = false;
    // A WAV or AIFF file whose first channel the analyser hears, in step with the clock.
    std::optional<std::filesystem::path> audio;
};

inline constexpr const char* projectRenderUsage =
    "usage: qv-render PROJECT --size WxH --frames N --fps F --out OUT.png [--every DIR] [--audio FILE.wav] [--timings]";

inline constexpr const char* projectRenderHelp =
    "Renders a Quorvela project headless, frame by frame, and writes the last frame as a PNG.\n"
    "\n"
    "  PROJECT       a project package (a folder ending in .qvl that holds the file \"project\")\n"
    "                or a project JSON file\n"
    "  --size WxH    the render size in pixels, each side 1 to 8192\n"
    "  --frames N    how many frames to render, 1 to 100000\n"
    "  --fps F       the frame rate of the simulated clock: frame i is at i / F seconds, at 120 BPM\n"
    "  --out FILE    the PNG the last frame is written to\n"
    "  --every DIR   also writes every frame into DIR as frame-0000.png, frame-0001.png ...\n"
    "  --audio FILE  a WAV or AIFF file the audio analyser hears: before frame i it analyses the\n"
    "                512 samples of the first channel that end at i / F seconds (silence before\n"
    "                the start and after the end), so values mapped to the audio bands follow it\n"
    "  --timings     prints how long each frame took to render, in wall time and in the render\n"
    "                thread's own CPU time, and the medians of every frame after the first\n"
    "\n"
    "Each frame is rendered straight away on the render queue, one after the other: there is no\n"
    "real-time loop, so the output depends only on the project and the options. The files of the\n"
    "online shaders a project holds are written to a temporary folder, removed at the end, also\n"
    "when SIGINT or SIGTERM stops the run.\n"
    "\n"
    "Exit status: 0 when every frame rendered; 1 when the project cannot be read, a shader of it\n"
    "does not load or render (the picture would not be the project's), or a file cannot be\n"
    "written; 2 for arguments it cannot use; 128 + the signal when stopped by one.\n";

// The options, or what is wrong with the arguments. --help gives no options and no problem.
struct HelpRequested
{
};
std::variant<ProjectRenderOptions, HelpRequested, std::string> parseProjectRenderOptions (const std::vector<std::string>& arguments);

// "frame-0007.png" for frame 7.
std::string everyFrameName (int frame);

} // namespace qv::tools
