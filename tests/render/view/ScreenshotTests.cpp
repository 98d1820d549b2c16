/*
 * Checks three picture steps: turning bottom-first rows upright, shrinking to a square thumbnail,
 * and encoding to PNG text. Each step is tested on its own with small pictures whose bytes tell
 * their position, so a wrong row, column or channel shows in the value itself. The PNG is checked
 * by decoding it back and comparing the pixels.
 */
#include "render/view/Screenshot.h"

#include "platform/coding/Base64.h"

#include <gtest/gtest.h>
#include "platform/image/ImageDecoder.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qv {
namespace {

TEST (Screenshot, UprightPutsTheLastRowFirst)
{
    // Three rows of two pixels, bottom row first: rows 0, 1, 2 marked in the red byte.
    std::vector<std::uint8_t> bottomFirst;
    for (std::uint8_t row = 0; row < 3; ++row)
        for (int x = 0; x < 2; ++x)
            bottomFirst.insert (bottomFirst.end(), { row, static_cast<std::uint8_t> (x), 0, 255 });
    const auto picture = Screenshot::upright (bottomFirst, 2, 3);
    ASSERT_EQ (picture.rgba.size(), bottomFirst.size());
    EXPECT_EQ (picture.rgba[0], 2);
    EXPECT_EQ (picture.rgba[4 * 2], 1);
    EXPECT_EQ (picture.rgba[4 * 4], 0);
    // Pixel 5 is the right one of the last row, and its green byte holds x = 1: the rows swap, but
    // are not mirrored.
    EXPECT_EQ (picture.rgba[4 * 5 + 1], 1);
}

// Red alternates between 200 and 0, and blue climbs from 0 to 255 down the rows. The ramp divides
// by height - 1, so the height must be at least 2.
ScreenshotPixels checkerboard (int width, int height)
{
    ScreenshotPixels picture { width, height, {} };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const std::uint8_t value = ((x + y) % 2 == 0) ? 200 : 0;
            picture.rgba.insert (picture.rgba.end(), { value, 0, static_cast<std::uint8_t> (y * 255 / (height - 1)), 255 });
        }
    return picture;
}

TEST (Screenshot, TheThumbnailAveragesTheAreaUnderEachPixel)
{
    struct Case
    {
        int width, height;
    };
    for (const auto& each : { Case { 32, 32 }, Case { 64, 48 }, Case { 1280, 720 } })
    {
        const auto small = Screenshot::thumbnail (checkerboard (each.width, each.height), 16);
        ASSERT_EQ (small.rgba.size(), 16u * 16u * 4u);
        // Each thumbnail pixel covers an even area of the checkerboard: half of 200.
        for (std::size_t i = 0; i < small.rgba.size(); i += 4)
            EXPECT_NEAR (small.rgba[i], 100, 1) << each.width << "x" << each.height << " at " << i / 4;
        // The vertical ramp keeps its direction: top dark, bottom bright.
        EXPECT_LT (small.rgba[2], 40);
        // Row 15, first pixel, blue byte. With 32 source rows it averages rows 30 and 31, 246 and
        // 255, so about 250.
        EXPECT_GT (small.rgba[(15 * 16) * 4 + 2], 215);
    }
}

TEST (Screenshot, ASmallerSourceRepeatsItsPixels)
{
    ScreenshotPixels two { 2, 1, { 255, 0, 0, 255, 0, 0, 255, 255 } };
    const auto small = Screenshot::thumbnail (two, 16);
    EXPECT_EQ (small.rgba[0], 255);
    // Two source pixels over 16 columns give 8 columns each: column 7 is still red, column 8
    // already blue.
    EXPECT_EQ (small.rgba[7 * 4], 255);
    EXPECT_EQ (small.rgba[8 * 4 + 2], 255);
    EXPECT_EQ (small.rgba[(15 * 16 + 15) * 4 + 2], 255);
}

TEST (Screenshot, ThePNGDecodesToThePicture)
{
    const auto picture = checkerboard (16, 16);
    const auto text = Screenshot::pngBase64 (picture);
    ASSERT_TRUE (text.has_value());
    const auto png = base64Decode (*text);
    ASSERT_TRUE (png.has_value());
    const auto decoded = decodeImage (*png);
    ASSERT_TRUE (decoded.has_value()) << decoded.error().message;
    EXPECT_EQ (decoded->width, 16);
    EXPECT_EQ (decoded->height, 16);
    EXPECT_EQ (decoded->rgba, picture.rgba);

    // A picture without pixels gives no text, not an empty PNG.
    EXPECT_FALSE (Screenshot::pngBase64 (ScreenshotPixels {}).has_value());
}

} // namespace
} // namespace qv
