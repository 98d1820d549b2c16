/*
 * Checks the encoder by decoding its output again and comparing every byte, which works because
 * PNG is lossless. Encoding must also refuse a size or row length that does not fit the pixels
 * given, and writing must report a file that cannot be made.
 */
#include "platform/image/ImageDecoder.h"
#include "platform/image/PNGEncoder.h"

#include "ImageTesting.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST (PNGEncoder, WritesRowsWithPaddingAsThePicture)
{
    // Three rows of two pixels, each row padded to 12 bytes.
    const std::vector<std::uint8_t> padded = {
        1, 2, 3, 255,    4, 5, 6, 128,    99, 99, 99, 99,
        7, 8, 9, 0,      10, 11, 12, 255, 99, 99, 99, 99,
        13, 14, 15, 255, 16, 17, 18, 255, 99, 99, 99, 99,
    };
    // The last number is the distance in bytes from one row to the next: 2 * 4 = 8 of pixels plus
    // 4 of padding. A 99 in the decoded result would mean padding had leaked in.
    const auto png = encodePNG ({ padded, 2, 3, 12 });
    ASSERT_TRUE (png.has_value()) << png.error().message;
    const auto decoded = decodeImage (*png);
    ASSERT_TRUE (decoded.has_value()) << decoded.error().message;
    EXPECT_EQ (decoded->rgba, (std::vector<std::uint8_t> { 1, 2, 3, 255, 4, 5, 6, 128, 7, 8, 9, 0, 10, 11, 12, 255,
                                                           13, 14, 15, 255, 16, 17, 18, 255 }));
}

TEST (PNGEncoder, ALargeNoisyPictureStillFits)
{
    // Noise compresses to more than the raw pixels, past the first guess at the output's size.
    std::vector<std::uint8_t> noise (256 * 256 * 4);
    std::uint32_t state = 12345;
    for (auto& byte : noise)
    {
        // Unsigned arithmetic wraps, and the fixed start gives the same noise each run. The top
        // byte is taken because the low bits of such a generator repeat quickly.
        state = state * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t> (state >> 24);
    }
    const auto png = encodePNG ({ noise, 256, 256, 0 });
    ASSERT_TRUE (png.has_value()) << png.error().message;
    const auto decoded = decodeImage (*png);
    ASSERT_TRUE (decoded.has_value()) << decoded.error().message;
    EXPECT_EQ (decoded->rgba, noise);
}

TEST (PNGEncoder, RefusesPixelsThatDoNotMatchTheSize)
{
    const auto pixels = test::solidPixels (4, 4, 0, 0, 0, 255);
    // The 4 x 4 pixels are 64 bytes: 5 x 4 needs 80, a row length of 8 is shorter than a row's 16,
    // and a zero width leaves no picture.
    EXPECT_FALSE (encodePNG ({ pixels, 5, 4, 0 }).has_value());
    EXPECT_FALSE (encodePNG ({ pixels, 4, 4, 8 }).has_value());
    EXPECT_FALSE (encodePNG ({ pixels, 0, 4, 0 }).has_value());

    const testing::TemporaryFolder folder;
    EXPECT_TRUE (writePNGFile (folder / "ok.png", { pixels, 4, 4, 0 }).has_value());
    const auto written = writePNGFile (folder.path / "missing" / "no.png", { pixels, 4, 4, 0 });
    ASSERT_FALSE (written.has_value());
    EXPECT_NE (written.error().message.find ("cannot be written"), std::string::npos);
}

} // namespace
} // namespace qv
