#pragma once

#include "support/TestPaths.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

namespace qv::test {

// The smallest files that show each way an outside image has gone wrong, kept beside the tests.
inline std::filesystem::path hostileImage (std::string_view name)
{
    return sourcePath ("tests/platform/image/hostile") / name;
}

inline std::vector<std::uint8_t> fileBytes (const std::filesystem::path& file)
{
    std::ifstream stream (file, std::ios::binary);
    return { std::istreambuf_iterator<char> (stream), std::istreambuf_iterator<char>() };
}

// width × height pixels of one colour, rows packed.
inline std::vector<std::uint8_t> solidPixels (int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < width * height; ++i)
        pixels.insert (pixels.end(), { r, g, b, a });
    return pixels;
}

} // namespace qv::test
