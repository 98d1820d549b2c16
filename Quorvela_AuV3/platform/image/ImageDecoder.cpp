/*
 * Picks the decoder for image bytes by their leading signature, not by a file name or a declared
 * type. readImageHeader and decodeImage both go through formatOf and pass the bytes on to the PNG
 * or JPEG functions, or return the unknownFormat error. checkImageBounds is the shared size test
 * that decoders apply between reading a header and allocating pixels.
 */
#include "platform/image/ImageDecoder.h"

#include "platform/image/ImageCodecs.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <string>

namespace qv {

namespace {

struct Signature
{
    ImageFormat format;
    std::span<const std::uint8_t> bytes;
};

constexpr std::array<std::uint8_t, 8> pngSignature { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
// Start of image, then the first marker's prefix.
constexpr std::array<std::uint8_t, 3> jpegSignature { 0xff, 0xd8, 0xff };

// The entries are views of the two arrays above, which have static storage and so outlive them.
constexpr std::array<Signature, 2> signatures { {
    { ImageFormat::png, pngSignature },
    { ImageFormat::jpeg, jpegSignature },
} };

std::optional<ImageFormat> formatOf (std::span<const std::uint8_t> bytes) noexcept
{
    // The length is tested first because the comparison reads as many bytes as the signature has;
    // seven bytes of a PNG match nothing.
    for (const auto& signature : signatures)
        if (bytes.size() >= signature.bytes.size() && std::equal (signature.bytes.begin(), signature.bytes.end(), bytes.begin()))
            return signature.format;
    return std::nullopt;
}

ImageError unknownFormat (std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return { "The image file is empty." };
    return { "The image is neither a PNG nor a JPEG file; only those two formats can be used." };
}

} // namespace

std::string_view imageFormatName (ImageFormat format) noexcept
{
    switch (format)
    {
        case ImageFormat::png: return "PNG";
        case ImageFormat::jpeg: return "JPEG";
    }
    // Reached only by a value outside the enumerators.
    return "image";
}

ImageResult<ImageHeader> readImageHeader (std::span<const std::uint8_t> bytes)
{
    const auto format = formatOf (bytes);
    if (! format)
        return failure (unknownFormat (bytes));
    return *format == ImageFormat::png ? imagecodecs::readPNGHeader (bytes) : imagecodecs::readJPEGHeader (bytes);
}

ImageResult<void> checkImageBounds (const ImageHeader& header, const ImageBounds& bounds)
{
    // Multiplied in 64 bits: 65536 x 65536 would not fit a 32-bit int.
    const auto pixels = static_cast<std::int64_t> (header.width) * static_cast<std::int64_t> (header.height);
    if (header.width < 1 || header.height < 1)
        return failure (ImageError { "The " + std::string (imageFormatName (header.format)) + " image has no pixels." });
    // Both limits matter. With the defaults 16384 x 1024 just passes, while 16384 x 1025 has
    // allowed sides but too many pixels.
    if (header.width > bounds.maxSide || header.height > bounds.maxSide || pixels > bounds.maxPixels)
        return failure (ImageError { "The image is " + std::to_string (header.width) + "x" + std::to_string (header.height)
                                     + " pixels; at most " + std::to_string (bounds.maxPixels) + " pixels and "
                                     + std::to_string (bounds.maxSide) + " a side can be used." });
    return {};
}

ImageResult<DecodedImage> decodeImage (std::span<const std::uint8_t> bytes, const ImageBounds& bounds)
{
    const auto format = formatOf (bytes);
    if (! format)
        return failure (unknownFormat (bytes));
    // Even a picture within the bounds may not find memory for its pixels; that becomes an
    // ordinary error here.
    try
    {
        return *format == ImageFormat::png ? imagecodecs::decodePNG (bytes, bounds) : imagecodecs::decodeJPEG (bytes, bounds);
    }
    catch (const std::bad_alloc&)
    {
        return failure (ImageError { "There is not enough memory to decode the image." });
    }
}

} // namespace qv
