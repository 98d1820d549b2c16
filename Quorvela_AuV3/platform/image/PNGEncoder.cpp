/*
 * Turns a block of RGBA pixels into a PNG with libpng's simplified API, either kept in memory or
 * written on to a file. writePNGFile goes through encodePNG, which has checkPixels compare size,
 * stride and data length before libpng reads through a bare pointer. Failures come back as an
 * ImageError, and the target file is opened only after the encoding has succeeded, so a rejected
 * picture leaves an existing file alone.
 */
#include "platform/image/PNGEncoder.h"

#include <png.h>

#include <fstream>
#include <limits>
#include <string>

namespace qv {

namespace {

ImageResult<void> checkPixels (const RGBAPixels& pixels)
{
    const auto packed = static_cast<std::size_t> (pixels.width) * 4;
    const auto rowBytes = pixels.rowBytes == 0 ? packed : pixels.rowBytes;
    if (pixels.width < 1 || pixels.height < 1 || rowBytes < packed
        || rowBytes > static_cast<std::size_t> (std::numeric_limits<png_int_32>::max()))
        return failure (ImageError { "A " + std::to_string (pixels.width) + "x" + std::to_string (pixels.height)
                                     + " picture cannot be written as PNG." });
    // The last row needs no padding after it: 3 x 2 pixels with rowBytes 16 need 16 * 1 + 12 = 28
    // bytes, not 32.
    if (pixels.data.size() < rowBytes * static_cast<std::size_t> (pixels.height - 1) + packed)
        return failure (ImageError { "The picture's pixels are fewer than its size needs." });
    return {};
}

} // namespace

ImageResult<std::vector<std::uint8_t>> encodePNG (const RGBAPixels& pixels)
{
    if (auto valid = checkPixels (pixels); ! valid)
        return failure (std::move (valid).error());

    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32> (pixels.width);
    image.height = static_cast<png_uint_32> (pixels.height);
    image.format = PNG_FORMAT_RGBA;
    const auto stride = static_cast<png_int_32> (pixels.rowBytes == 0 ? static_cast<std::size_t> (pixels.width) * 4 : pixels.rowBytes);

    // Room for the raw pixels and then some is almost always enough; when it is not, libpng says
    // how much it needs and the picture is written once more.
    const auto raw = static_cast<std::size_t> (pixels.width) * 4 * static_cast<std::size_t> (pixels.height);
    // For 100 x 100 pixels this is 40000 + 625 + 100 + 4096 = 44821 bytes.
    std::vector<std::uint8_t> png (raw + raw / 64 + static_cast<std::size_t> (pixels.height) + 4096);
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        png_alloc_size_t size = png.size();
        if (png_image_write_to_memory (&image, png.data(), &size, 0, pixels.data.data(), stride, nullptr) != 0)
        {
            png.resize (size);
            return png;
        }
        // A size within the buffer means the failure was not for lack of room, so a larger buffer
        // would not help.
        if (size <= png.size())
            break;
        png.resize (size);
        image.warning_or_error = 0;
    }
    const std::string reason = image.message;
    png_image_free (&image);
    return failure (ImageError { "The picture cannot be encoded as PNG: " + reason + "." });
}

ImageResult<void> writePNGFile (const std::filesystem::path& file, const RGBAPixels& pixels)
{
    auto png = encodePNG (pixels);
    if (! png)
        return failure (std::move (png).error());
    std::ofstream stream (file, std::ios::binary | std::ios::trunc);
    stream.write (reinterpret_cast<const char*> (png->data()), static_cast<std::streamsize> (png->size()));
    stream.close();
    // close flushes the buffered bytes, so this one test covers a failed open, write or flush.
    if (! stream)
        return failure (ImageError { "The file \"" + file.string() + "\" cannot be written." });
    return {};
}

} // namespace qv
