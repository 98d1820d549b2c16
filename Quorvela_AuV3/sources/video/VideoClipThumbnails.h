#pragma once

#include "platform/coding/Uuid.h"
#include "values/MediaTime.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace qv {

// The model of a clip's thumbnail strip: one time each, one picture per time (none where a time
// gave no picture), the pictures' size and their count. A clip holds none unless one is made for
// it. Main thread. Held by std::shared_ptr.
struct VideoClipThumbnails
{
    // One picture, RGBA top row first.
    struct Image
    {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> rgba;
    };

    std::vector<MediaTime> thumbnailTimes;
    std::vector<std::optional<Image>> images;
    double width = 0;
    double height = 0;
    std::int64_t count = 0;
    Uuid id = Uuid::random();
};

} // namespace qv
