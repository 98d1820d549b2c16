// PNG through libpng's simplified interface, which catches libpng's own errors (its longjmp stays
// inside the library) and reports them in the image's message.

#include "platform/image/ImageCodecs.h"

#include <png.h>

#include <string>

namespace qv::imagecodecs {

namespace {

// One png_image and libpng's state behind it, freed on every path out.
class PNGReader
{
public:
    PNGReader()
    {
        image.version = PNG_IMAGE_VERSION;
    }
    ~PNGReader() { png_image_free (&image); }

    PNGReader (const PNGReader&) = delete;
    PNGReader& operator= (const PNGReader&) = delete;

    ImageResult<ImageHeader> begin (std::span<const std::uint8_t> bytes)
    {
        if (png_image_begin_read_from_memory (&image, bytes.data(), bytes.size()) == 0)
            return failure (error());
        return ImageHeader { ImageFormat::png, static_cast<int> (image.width), static_cast<int> (image.height) };
    }

    ImageResult<DecodedImage> finish (const ImageHeader& header)
    {
        image.format = PNG_FORMAT_RGBA;
        DecodedImage decoded;
        decoded.width = header.width;
        decoded.height = header.height;
        decoded.rgba.resize (PNG_IMAGE_SIZE (image));
        if (png_image_finish_read (&image, nullptr, decoded.rgba.data(), 0, nullptr) == 0)
            return failure (error());
        return decoded;
    }

private:
    ImageError error() const
    {
        return { std::string ("The PNG image cannot be decoded: ") + image.message + "." };
    }

    png_image image {};
};

} // namespace

ImageResult<ImageHeader> readPNGHeader (std::span<const std::uint8_t> bytes)
{
    PNGReader reader;
    return reader.begin (bytes);
}

ImageResult<DecodedImage> decodePNG (std::span<const std::uint8_t> bytes, const ImageBounds& bounds)
{
    PNGReader reader;
    const auto header = reader.begin (bytes);
    if (! header)
        return failure (header.error());
    if (auto fits = checkImageBounds (*header, bounds); ! fits)
        return failure (std::move (fits).error());
    return reader.finish (*header);
}

} // namespace qv::imagecodecs
