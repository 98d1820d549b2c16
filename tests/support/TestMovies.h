#pragma once

// Movies made by the video tests with the ffmpeg program: each frame shows its own number as
// ten bars, black for a 0 bit and white for a 1 bit, the lowest bit on the left, so any decoded
// frame tells which frame it is whatever the codec's losses.

#include "support/ToolRun.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qv::test {

// Width and height of the numbered movies: ten bars of 16 pixels; both multiples of 4 as Hap needs.
inline constexpr int movieWidth = 160;
inline constexpr int movieHeight = 16;

// The codec arguments of each kind of test movie.
struct MovieCodec
{
    const char* label;
    const char* extension;
    // The arguments after the input: codec, pixel format and options.
    std::vector<std::string> arguments;
};

inline MovieCodec h264Codec() { return { "H.264", "mp4", { "-pix_fmt", "yuv420p", "-c:v", "libx264", "-g", "12", "-bf", "2" } }; }
inline MovieCodec hapCodec() { return { "Hap", "mov", { "-c:v", "hap", "-format", "hap" } }; }
inline MovieCodec hapAlphaCodec() { return { "Hap Alpha", "mov", { "-c:v", "hap", "-format", "hap_alpha" } }; }
inline MovieCodec hapQCodec() { return { "Hap Q", "mov", { "-c:v", "hap", "-format", "hap_q" } }; }

// Runs ffmpeg with the arguments in the folder; the test fails with its error output otherwise.
inline bool runFFmpeg (const std::vector<std::string>& arguments, const testing::TemporaryFolder& folder)
{
    std::vector<std::string> all { "-hide_banner", "-loglevel", "error", "-nostdin", "-y" };
    all.insert (all.end(), arguments.begin(), arguments.end());
    const auto run = runTool ("ffmpeg", all, folder);
    EXPECT_EQ (run.exitCode, 0) << run.errors;
    return run.exitCode == 0;
}

// A movie of `frames` frames at the rate ("24", "30000/1001") whose frames show their numbers.
inline std::filesystem::path numberedMovie (const testing::TemporaryFolder& folder, const std::string& rate, int frames,
                                            const MovieCodec& codec = h264Codec())
{
    const auto file = folder / ("numbered-" + std::to_string (frames) + "-" + std::to_string (std::hash<std::string> {} (rate + codec.label))
                                + "." + codec.extension);
    if (std::filesystem::exists (file))
        return file;
    const std::string source = "nullsrc=s=" + std::to_string (movieWidth) + "x" + std::to_string (movieHeight) + ":r=" + rate
                             + ",trim=end_frame=" + std::to_string (frames)
                             + ",format=gray,geq=lum='if(bitand(N\\,pow(2\\,floor(X/16)))\\,235\\,16)',format=rgba";
    std::vector<std::string> arguments { "-f", "lavfi", "-i", source };
    arguments.insert (arguments.end(), codec.arguments.begin(), codec.arguments.end());
    arguments.push_back (file.string());
    runFFmpeg (arguments, folder);
    return file;
}

// A movie of one flat colour (with alpha for the codecs that keep it), `frames` frames at 30 fps.
inline std::filesystem::path colourMovie (const testing::TemporaryFolder& folder, const std::string& name,
                                          const std::string& colour, int frames, const MovieCodec& codec = h264Codec())
{
    const auto file = folder / (name + "." + codec.extension);
    const std::string source = "color=c=" + colour + ":s=" + std::to_string (movieWidth) + "x" + std::to_string (movieHeight)
                             + ":r=30,trim=end_frame=" + std::to_string (frames) + ",format=rgba";
    std::vector<std::string> arguments { "-f", "lavfi", "-i", source };
    arguments.insert (arguments.end(), codec.arguments.begin(), codec.arguments.end());
    arguments.push_back (file.string());
    runFFmpeg (arguments, folder);
    return file;
}

// The number a frame shows, read along its middle row from RGBA pixels of the movie's size.
inline int frameNumberOf (const std::vector<std::uint8_t>& rgba, int width = movieWidth, int height = movieHeight)
{
    const int row = height / 2;
    const int barWidth = width / 10;
    int number = 0;
    for (int bit = 0; bit < 10; ++bit)
    {
        const auto i = static_cast<std::size_t> ((row * width + bit * barWidth + barWidth / 2) * 4);
        if (i + 2 < rgba.size() && rgba[i] > 128)
            number |= 1 << bit;
    }
    return number;
}

} // namespace qv::test
