#pragma once

#include "platform/Result.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qv {

// A picture for the views, top row first, RGBA.
struct ThumbnailPicture
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Any thread (it blocks): the picture 1/60 s into a local movie. The error says why there is
// none: the file does not open or decode, or gives no picture there.
Result<ThumbnailPicture, std::string> movieThumbnail (const std::filesystem::path& path);

} // namespace qv
