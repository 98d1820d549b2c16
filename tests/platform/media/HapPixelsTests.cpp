// Hap textures decoded to RGBA on the CPU: each block format's end points and indices to the
// texel, DXT1's three-colour mode, both alpha-block modes, Hap Q's scaled YCoCg with and without
// its alpha image, the bottom row first, pictures whose sides are not whole blocks, the same
// pixels on one thread or many and in the portable code as in the fastest, and textures that do
// not fit their picture.

#include "platform/media/HapPixels.h"
#include "platform/media/SliceWorkers.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qv {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Texel = std::array<int, 4>;

HapPicture pictureOf (HapTextureFormat format, Bytes blocks)
{
    HapPicture picture;
    picture.textures[0] = { format, std::move (blocks) };
    picture.count = 1;
    return picture;
}

// A DXT colour block of two RGB565 end points and one 2-bit index for every texel.
Bytes colourBlock (std::uint16_t c0, std::uint16_t c1, std::uint32_t indices)
{
    return { static_cast<std::uint8_t> (c0), static_cast<std::uint8_t> (c0 >> 8), static_cast<std::uint8_t> (c1),
             static_cast<std::uint8_t> (c1 >> 8), static_cast<std::uint8_t> (indices), static_cast<std::uint8_t> (indices >> 8),
             static_cast<std::uint8_t> (indices >> 16), static_cast<std::uint8_t> (indices >> 24) };
}

// An alpha block of two end points and one 3-bit index for every texel.
Bytes alphaBlock (std::uint8_t a0, std::uint8_t a1, std::uint64_t indices)
{
    Bytes bytes { a0, a1 };
    for (int i = 0; i < 6; ++i)
        bytes.push_back (static_cast<std::uint8_t> (indices >> (8 * i)));
    return bytes;
}

// The same index for all 16 texels, 2 or 3 bits each.
std::uint32_t everyTexel2 (std::uint32_t index)
{
    std::uint32_t all = 0;
    for (int texel = 0; texel < 16; ++texel)
        all |= index << (2 * texel);
    return all;
}

std::uint64_t everyTexel3 (std::uint64_t index)
{
    std::uint64_t all = 0;
    for (int texel = 0; texel < 16; ++texel)
        all |= index << (3 * texel);
    return all;
}

Bytes joined (const Bytes& first, const Bytes& second)
{
    Bytes all = first;
    all.insert (all.end(), second.begin(), second.end());
    return all;
}

Texel texelAt (const Bytes& rgba, int width, int height, int x, int yFromTop)
{
    const auto* pixel = rgba.data() + (static_cast<std::size_t> (height - 1 - yFromTop) * width + x) * 4;
    return { pixel[0], pixel[1], pixel[2], pixel[3] };
}

constexpr HapDecoding bothDecodings[] = { HapDecoding::fastest, HapDecoding::portable };

const char* nameOf (HapDecoding decoding) { return decoding == HapDecoding::fastest ? "fastest" : "portable"; }

Bytes decoded (const HapPicture& picture, int width, int height, int threads = 1, HapDecoding decoding = HapDecoding::fastest)
{
    SliceWorkers workers (threads);
    Bytes rgba (static_cast<std::size_t> (width * height * 4), 0x5A);
    const auto result = decodeHapPixels (picture, width, height, rgba, workers, decoding);
    EXPECT_TRUE (result) << (result ? "" : result.error().message);
    return rgba;
}

constexpr std::uint16_t red565 = 0xF800;
constexpr std::uint16_t blue565 = 0x001F;

TEST (HapPixels, DecodesEachBlockFormatToItsTexels)
{
    struct Case
    {
        const char* label;
        HapPicture picture;
        Texel expected;
    };
    HapPicture qAlpha = pictureOf (HapTextureFormat::scaledYCoCgDXT5,
                                   joined (alphaBlock (200, 200, 0), colourBlock (0x8400, 0x8400, 0)));
    qAlpha.textures[1] = { HapTextureFormat::alphaRGTC1, alphaBlock (0x60, 0x60, 0) };
    qAlpha.count = 2;
    const Case cases[] = {
        { "DXT1 first end point", pictureOf (HapTextureFormat::rgbDXT1, colourBlock (red565, blue565, everyTexel2 (0))), { 255, 0, 0, 255 } },
        { "DXT1 second end point", pictureOf (HapTextureFormat::rgbDXT1, colourBlock (red565, blue565, everyTexel2 (1))), { 0, 0, 255, 255 } },
        { "DXT1 two thirds", pictureOf (HapTextureFormat::rgbDXT1, colourBlock (red565, blue565, everyTexel2 (2))), { 170, 0, 85, 255 } },
        { "DXT1 one third", pictureOf (HapTextureFormat::rgbDXT1, colourBlock (red565, blue565, everyTexel2 (3))), { 85, 0, 170, 255 } },
        { "DXT1 three colours: half", pictureOf (HapTextureFormat::rgbDXT1, colourBlock (blue565, red565, everyTexel2 (2))), { 127, 0, 127, 255 } },
        { "DXT1 three colours: black", pictureOf (HapTextureFormat::rgbDXT1, colourBlock (blue565, red565, everyTexel2 (3))), { 0, 0, 0, 255 } },
        // DXT5's colours are always four: the end points' order does not make the fourth black.
        { "DXT5 colour and alpha end point", pictureOf (HapTextureFormat::rgbaDXT5, joined (alphaBlock (10, 250, everyTexel3 (1)), colourBlock (blue565, red565, everyTexel2 (3)))), { 170, 0, 85, 250 } },
        { "DXT5 eight alphas", pictureOf (HapTextureFormat::rgbaDXT5, joined (alphaBlock (250, 40, everyTexel3 (2)), colourBlock (red565, red565, 0))), { 255, 0, 0, 220 } },
        { "DXT5 six alphas", pictureOf (HapTextureFormat::rgbaDXT5, joined (alphaBlock (40, 240, everyTexel3 (2)), colourBlock (red565, red565, 0))), { 255, 0, 0, 80 } },
        { "DXT5 six alphas: zero", pictureOf (HapTextureFormat::rgbaDXT5, joined (alphaBlock (40, 240, everyTexel3 (6)), colourBlock (red565, red565, 0))), { 255, 0, 0, 0 } },
        { "DXT5 six alphas: full", pictureOf (HapTextureFormat::rgbaDXT5, joined (alphaBlock (40, 240, everyTexel3 (7)), colourBlock (red565, red565, 0))), { 255, 0, 0, 255 } },
        { "alpha only, grey", pictureOf (HapTextureFormat::alphaRGTC1, alphaBlock (0x33, 0x33, 0)), { 0x33, 0x33, 0x33, 255 } },
        // 0x8400 expands to codes 132, 130, 0: Co 4, Cg 2 at scale 1, so R = Y + 4 - 2,
        // G = Y + 2, B = Y - 4 - 2 (each + 0.5 then cut).
        { "scaled YCoCg at scale 1", pictureOf (HapTextureFormat::scaledYCoCgDXT5, joined (alphaBlock (200, 200, 0), colourBlock (0x8400, 0x8400, 0))), { 202, 202, 194, 255 } },
        // Blue 0x02 expands to code 16, scale 3: R = 100.5 + 2 / 3, G = 100.5 + 2 / 3, B = 100.5 - 6 / 3.
        { "scaled YCoCg at scale 3", pictureOf (HapTextureFormat::scaledYCoCgDXT5, joined (alphaBlock (100, 100, 0), colourBlock (0x8402, 0x8402, 0))), { 101, 101, 98, 255 } },
        { "scaled YCoCg with its alpha image", std::move (qAlpha), { 202, 202, 194, 0x60 } },
    };
    for (const auto decoding : bothDecodings)
        for (const auto& each : cases)
        {
            const auto rgba = decoded (each.picture, 4, 4, 1, decoding);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    EXPECT_EQ (texelAt (rgba, 4, 4, x, y), each.expected)
                        << each.label << " at " << x << ", " << y << ", " << nameOf (decoding);
        }
}

// A 6 × 6 picture of 2 × 2 blocks, each texel's index its own: the bottom row comes first and the
// texels past the right and bottom edges are left out.
TEST (HapPixels, KeepsTheBottomRowFirstAndCutsBlocksAtTheEdges)
{
    // Index 0 red, 1 blue in every block; the texel at (x, y) of a block gets index (x + y) & 1.
    std::uint32_t indices = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            indices |= static_cast<std::uint32_t> ((x + y) & 1) << (2 * (y * 4 + x));
    Bytes blocks;
    for (int block = 0; block < 4; ++block)
        blocks = joined (blocks, colourBlock (red565, blue565, indices));
    const auto picture = pictureOf (HapTextureFormat::rgbDXT1, blocks);
    for (const auto decoding : bothDecodings)
        for (const int threads : { 1, 3 })
        {
            const auto rgba = decoded (picture, 6, 6, threads, decoding);
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 6; ++x)
                {
                    const bool blue = ((x % 4 + y % 4) & 1) != 0;
                    EXPECT_EQ (texelAt (rgba, 6, 6, x, y), (blue ? Texel { 0, 0, 255, 255 } : Texel { 255, 0, 0, 255 }))
                        << x << ", " << y << " on " << threads << " threads, " << nameOf (decoding);
                }
        }
}

// Every format over a 62 × 38 picture of varied blocks (the last column and row of blocks cut):
// the same pixels on one thread as on four, and from the portable code as from the fastest.
TEST (HapPixels, DecodesAlikeOnOneThreadOrManyAndInEitherCode)
{
    constexpr int columns = 16;
    constexpr int rows = 10;
    Bytes colourAndAlpha;
    Bytes colours;
    Bytes alphas;
    for (int block = 0; block < columns * rows; ++block)
    {
        const auto alpha = alphaBlock (static_cast<std::uint8_t> (block * 7), static_cast<std::uint8_t> (255 - block * 3),
                                       0x123456789ABCull * static_cast<std::uint64_t> (block + 1));
        const auto colour = colourBlock (static_cast<std::uint16_t> (block * 977), static_cast<std::uint16_t> (block * 331),
                                         0x9E3779B9u * static_cast<std::uint32_t> (block));
        colourAndAlpha = joined (colourAndAlpha, joined (alpha, colour));
        colours = joined (colours, colour);
        alphas = joined (alphas, alpha);
    }
    HapPicture qAlpha = pictureOf (HapTextureFormat::scaledYCoCgDXT5, colourAndAlpha);
    qAlpha.textures[1] = { HapTextureFormat::alphaRGTC1, alphas };
    qAlpha.count = 2;
    const std::pair<const char*, HapPicture> pictures[] = {
        { "DXT1", pictureOf (HapTextureFormat::rgbDXT1, colours) },
        { "DXT5", pictureOf (HapTextureFormat::rgbaDXT5, colourAndAlpha) },
        { "scaled YCoCg", pictureOf (HapTextureFormat::scaledYCoCgDXT5, colourAndAlpha) },
        { "scaled YCoCg with alpha", std::move (qAlpha) },
        { "alpha only", pictureOf (HapTextureFormat::alphaRGTC1, alphas) },
    };
    for (const auto& [label, picture] : pictures)
    {
        const auto reference = decoded (picture, 62, 38, 1, HapDecoding::portable);
        EXPECT_EQ (decoded (picture, 62, 38, 4, HapDecoding::portable), reference) << label;
        EXPECT_EQ (decoded (picture, 62, 38, 1, HapDecoding::fastest), reference) << label;
        EXPECT_EQ (decoded (picture, 62, 38, 4, HapDecoding::fastest), reference) << label;
    }
}

TEST (HapPixels, RefusesTexturesThatDoNotFitThePicture)
{
    SliceWorkers workers (1);
    Bytes rgba (4 * 4 * 4);
    HapPicture qWithColourSecond = pictureOf (HapTextureFormat::scaledYCoCgDXT5, Bytes (16));
    qWithColourSecond.textures[1] = { HapTextureFormat::scaledYCoCgDXT5, Bytes (16) };
    qWithColourSecond.count = 2;
    struct Case
    {
        const char* label;
        HapPicture picture;
        int width, height;
        std::size_t pixels;
    };
    const Case cases[] = {
        { "texture short of a block", pictureOf (HapTextureFormat::rgbDXT1, Bytes (8)), 8, 4, 8 * 4 * 4 },
        { "pixels short of the picture", pictureOf (HapTextureFormat::rgbDXT1, Bytes (8)), 4, 4, 4 * 4 * 4 - 1 },
        { "no texture", HapPicture {}, 4, 4, 4 * 4 * 4 },
        { "second image not alpha", std::move (qWithColourSecond), 4, 4, 4 * 4 * 4 },
    };
    for (const auto& each : cases)
    {
        Bytes out (each.pixels);
        EXPECT_FALSE (decodeHapPixels (each.picture, each.width, each.height, out, workers)) << each.label;
    }
}

TEST (SliceWorkers, RunsEverySliceOnceForJobAfterJob)
{
    for (const int threads : { 1, 2, 5 })
    {
        SliceWorkers workers (threads);
        for (const int slices : { 0, 1, 3, 64 })
            for (int job = 0; job < 20; ++job)
            {
                std::vector<int> runs (static_cast<std::size_t> (slices), 0);
                workers.run (slices, [&] (int slice) { ++runs[static_cast<std::size_t> (slice)]; });
                EXPECT_EQ (runs, std::vector<int> (static_cast<std::size_t> (slices), 1)) << threads << " threads, " << slices << " slices";
            }
    }
}

} // namespace
} // namespace qv
