/*
 * Feeds the decoder damaged, oversized and well-formed images and checks that each gives either
 * the expected pixels or an error with a message. Good inputs are encoded on the spot from one
 * solid colour, so the expected value of every byte is known; hostile ones come from files kept
 * with the tests. Reading a header, checking bounds and decoding are tested apart, since a header
 * can be read without complaint for a picture that a decode then refuses.
 */
#include "platform/image/ImageDecoder.h"
#include "platform/image/PNGEncoder.h"

#include "ImageTesting.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <string>

namespace qv {
namespace {

using test::fileBytes;
using test::hostileImage;
using test::solidPixels;

// A JPEG of one colour, made by libjpeg-turbo's encoder.
std::vector<std::uint8_t> jpegOf (int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b, int flags = 0)
{
    const auto pixels = solidPixels (width, height, r, g, b, 255);
    tjhandle encoder = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // A null buffer and zero size let libjpeg-turbo allocate the output, hence tjFree below. The 0
    // after width means packed rows; full colour resolution and quality 95 keep the decoded colour
    // close to the one given.
    const int status = tjCompress2 (encoder, pixels.data(), width, 0, height, TJPF_RGBA, &jpeg, &size, TJSAMP_444, 95, flags);
    std::vector<std::uint8_t> bytes;
    if (status == 0)
        bytes.assign (jpeg, jpeg + size);
    tjFree (jpeg);
    tjDestroy (encoder);
    return bytes;
}

std::vector<std::uint8_t> pngOf (int width, int height)
{
    const auto pixels = solidPixels (width, height, 10, 200, 30, 255);
    return encodePNG ({ pixels, width, height, 0 }).value();
}

TEST (ImageDecoder, RefusesEachHostileFileWithAClearError)
{
    struct Case
    {
        const char* file;
        const char* error;
    };
    // The pixel limit quoted below is 4096 * 4096 = 16777216; 4112 * 4112 = 16908544 passes it
    // although each side is well under 16384.
    const Case cases[] = {
        // A format the decoder does not take at all (a 16-bit PGM that overran older decoders).
        { "pgm-16-bit.pgm", "neither a PNG nor a JPEG" },
        // Huffman counts adding up to more than 256 codes, in the header already.
        { "jpeg-huffman-counts.jpg", "The JPEG image cannot be decoded" },
        // A progressive scan that uses a Huffman table the file never defines.
        { "jpeg-progressive-undefined-table.jpg", "The JPEG image cannot be decoded" },
        // 49 bytes that claim 4112 x 4112 pixels, just over the budget: refused from the header.
        { "png-claims-4112-square.png", "The image is 4112x4112 pixels; at most 16777216 pixels and 16384 a side" },
        { "png-claims-8192-square.png", "The image is 8192x8192 pixels" },
    };
    for (const auto& each : cases)
    {
        const auto bytes = fileBytes (hostileImage (each.file));
        // An unopened file reads as no bytes, so this tells a missing sample from a refused one.
        ASSERT_FALSE (bytes.empty()) << each.file;
        const auto decoded = decodeImage (bytes);
        ASSERT_FALSE (decoded.has_value()) << each.file;
        EXPECT_NE (decoded.error().message.find (each.error), std::string::npos) << each.file << ": " << decoded.error().message;
    }
}

TEST (ImageDecoder, ReadsTheSizeFromTheHeaderAlone)
{
    // decodeImage refuses this same file for its size, yet the header read succeeds: it reports
    // the claimed size without holding it to the default bounds.
    const auto header = readImageHeader (fileBytes (hostileImage ("png-claims-4112-square.png")));
    ASSERT_TRUE (header.has_value()) << header.error().message;
    EXPECT_EQ (header->format, ImageFormat::png);
    EXPECT_EQ (header->width, 4112);
    EXPECT_EQ (header->height, 4112);

    const auto jpeg = readImageHeader (jpegOf (24, 9, 0, 0, 0));
    ASSERT_TRUE (jpeg.has_value()) << jpeg.error().message;
    EXPECT_EQ (jpeg->format, ImageFormat::jpeg);
    EXPECT_EQ (jpeg->width, 24);
    EXPECT_EQ (jpeg->height, 9);

    EXPECT_FALSE (readImageHeader (fileBytes (hostileImage ("pgm-16-bit.pgm"))).has_value());
    EXPECT_FALSE (readImageHeader ({}).has_value());
}

TEST (ImageDecoder, DecodesPNGAndJPEGToRGBA)
{
    const auto png = decodeImage (pngOf (5, 3));
    ASSERT_TRUE (png.has_value()) << png.error().message;
    EXPECT_EQ (png->width, 5);
    EXPECT_EQ (png->height, 3);
    EXPECT_EQ (png->rgba, solidPixels (5, 3, 10, 200, 30, 255));

    for (const int flags : { 0, TJFLAG_PROGRESSIVE })
    {
        const auto jpeg = decodeImage (jpegOf (16, 8, 200, 40, 90, flags));
        ASSERT_TRUE (jpeg.has_value()) << jpeg.error().message;
        ASSERT_EQ (jpeg->width, 16);
        ASSERT_EQ (jpeg->height, 8);
        ASSERT_EQ (jpeg->rgba.size(), 16u * 8u * 4u);
        const std::uint8_t expected[] = { 200, 40, 90, 255 };
        // JPEG is lossy, so each byte may be off by 3. i % 4 picks the channel, which checks alpha
        // too, although the JPEG stores none and the decoder must fill it in.
        for (std::size_t i = 0; i < jpeg->rgba.size(); ++i)
            ASSERT_NEAR (jpeg->rgba[i], expected[i % 4], 3) << "flags " << flags << ", byte " << i;
    }
}

TEST (ImageDecoder, RefusesDamagedData)
{
    const auto png = pngOf (8, 8);
    const auto jpeg = jpegOf (32, 32, 90, 90, 200);
    auto badChecksum = png;
    // A PNG ends with a 12-byte IEND chunk, preceded here by the 4-byte CRC of the image data, so
    // 20 bytes from the end is the fourth-last data byte. Xor with a nonzero value is certain to
    // change it.
    badChecksum[png.size() - 20] ^= 0x5a;   // inside the image data, whose CRC no longer matches

    struct Case
    {
        const char* label;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        { "empty", {} },
        { "PNG signature only", { png.begin(), png.begin() + 8 } },
        { "PNG cut in its data", { png.begin(), png.end() - 20 } },
        { "PNG with a bad checksum", badChecksum },
        { "JPEG cut in half", { jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t> (jpeg.size() / 2) } },
    };
    for (const auto& each : cases)
    {
        const auto decoded = decodeImage (each.bytes);
        ASSERT_FALSE (decoded.has_value()) << each.label;
        EXPECT_FALSE (decoded.error().message.empty()) << each.label;
    }
}

TEST (ImageDecoder, HoldsEveryPictureToTheBounds)
{
    struct Case
    {
        int width;
        int height;
        bool fits;
    };
    // The first two rows both come to exactly 16777216 pixels. 4097 x 4096 is 4096 pixels over;
    // the 16385 rows have few pixels but too long a side; a zero side is refused as well.
    const Case cases[] = {
        { 4096, 4096, true },   // the whole budget
        { 16384, 1024, true },  // the longest side
        { 4097, 4096, false },
        { 16385, 1, false },
        { 1, 16385, false },
        { 0, 10, false },
    };
    for (const auto& each : cases)
        EXPECT_EQ (checkImageBounds ({ ImageFormat::png, each.width, each.height }, {}).has_value(), each.fits)
            << each.width << "x" << each.height;

    // A decode applies the bounds it is given, for either format.
    const ImageBounds tight { 64, 8 };
    // 64 is the pixel limit and 8 the side limit: 8 x 8 meets both exactly, 9 x 1 has few pixels
    // but too long a side, and 8 x 9 breaks both with its 72 pixels.
    EXPECT_TRUE (decodeImage (pngOf (8, 8), tight).has_value());
    EXPECT_FALSE (decodeImage (pngOf (9, 1), tight).has_value());
    EXPECT_FALSE (decodeImage (jpegOf (8, 9, 1, 2, 3), tight).has_value());
}

} // namespace
} // namespace qv
