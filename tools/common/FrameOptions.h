#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace qv::tools {

// The options every headless render tool takes: the size, how many frames at what rate and the
// PNG the last frame goes to. Each is checked as it is read, with the message the tools print.
struct FrameOptions
{
    int width = 0;
    int height = 0;
    int frames = 0;
    double fps = 0.0;
    std::filesystem::path output;

    // Whether the option is --size, --frames, --fps or --out.
    static bool takes (const std::string& option);

    // Reads one of those options with its value; what is wrong with the value, or nothing.
    std::optional<std::string> read (const std::string& option, const std::string& value);

    // The first of the options not given, as "--size is missing", or nothing when all were.
    std::optional<std::string> missing() const;

    // Copies the values read into a tool's own options, which name them alike.
    template <class Options>
    void copyTo (Options& options) const
    {
        options.width = width;
        options.height = height;
        options.frames = frames;
        options.fps = fps;
        options.output = output;
    }

private:
    bool sizeGiven = false, framesGiven = false, fpsGiven = false, outputGiven = false;
};

} // namespace qv::tools
