/*
 * Decodes one frame near the start of a movie and turns its rows top first for the views, passing
 * on the decoder's message when that fails.
 */
#include "sources/video/MovieThumbnail.h"

#include "platform/media/MovieDecoder.h"

#include <cmath>
#include <cstring>

namespace qv {

Result<ThumbnailPicture, std::string> movieThumbnail (const std::filesystem::path& path)
{
    auto opened = MovieDecoder::open (path.string(), 1);
    if (! opened)
        return failure (opened.error().message);
    auto& decoder = *opened.value();
    // The frame showing at 1/60 s, rounded down: 24 frames per second gives 0, 60 gives 1 and 120
    // gives 2.
    const auto index = static_cast<std::int64_t> (std::floor (decoder.info().framesPerSecond / 60.0));
    RgbaFrame picture;
    const auto decoded = decoder.frame (index, picture);
    if (! decoded)
        return failure (decoded.error().message);
    // The decoder can succeed and still yield no frame at this index, which is reported apart from
    // its errors.
    if (! *decoded)
        return failure ("No picture 1/60 s into " + path.string());

    // The decoder gives the bottom row first.
    ThumbnailPicture thumbnail { picture.width, picture.height, {} };
    thumbnail.rgba.resize (picture.bytes.size());
    const auto rowBytes = static_cast<std::size_t> (picture.width) * 4;
    for (int row = 0; row < picture.height; ++row)
        std::memcpy (thumbnail.rgba.data() + static_cast<std::size_t> (row) * rowBytes,
                     picture.bytes.data() + static_cast<std::size_t> (picture.height - 1 - row) * rowBytes, rowBytes);
    return thumbnail;
}

} // namespace qv
