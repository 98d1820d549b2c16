#pragma once

#include "platform/image/ImageError.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qv {

// The two formats images from outside may come in; anything else is refused unread.
enum class ImageFormat
{
    png,
    jpeg
};

std::string_view imageFormatName (ImageFormat format) noexcept;

// What an image's header says, read before any pixel is decoded.
struct ImageHeader
{
    ImageFormat format = ImageFormat::png;
    int width = 0;
    int height = 0;
};

// The largest picture a decode may produce. Checked against the header, so a small file that
// claims a huge picture is refused before anything is allocated for its pixels.
struct ImageBounds
{
    static constexpr std::int64_t defaultMaxPixels = std::int64_t { 4096 } * 4096;
    static constexpr int defaultMaxSide = 16384;

    std::int64_t maxPixels = defaultMaxPixels;
    int maxSide = defaultMaxSide;
};

// A decoded picture: 8-bit RGBA, not premultiplied, rows from the top down, no padding.
struct DecodedImage
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// The format (from the file's signature) and the size of the PNG or JPEG in the bytes. Any thread.
ImageResult<ImageHeader> readImageHeader (std::span<const std::uint8_t> bytes);

// The header's size against the bounds: an error naming both when the picture is too large.
ImageResult<void> checkImageBounds (const ImageHeader& header, const ImageBounds& bounds);

// Decodes the PNG or JPEG in the bytes to RGBA. Other formats, pictures beyond the bounds and
// damaged data (truncated, bad checksums, undefined tables, warnings of the decoder) are errors;
// nothing is thrown. Any thread; the decoders keep no state between calls.
ImageResult<DecodedImage> decodeImage (std::span<const std::uint8_t> bytes, const ImageBounds& bounds = {});

} // namespace qv
