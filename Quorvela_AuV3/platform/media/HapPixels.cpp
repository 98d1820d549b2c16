#include "platform/media/HapPixels.h"

#include "platform/media/SliceWorkers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

namespace qv {

namespace {

using Block = std::array<std::uint32_t, 16>; // the block's texels, row by row, as R, G, B, A bytes

constexpr std::uint32_t rgba (std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) noexcept
{
    return r | (g << 8) | (b << 16) | (a << 24);
}

std::uint32_t load16 (const std::uint8_t* bytes) noexcept { return bytes[0] | (static_cast<std::uint32_t> (bytes[1]) << 8); }

std::uint32_t load32 (const std::uint8_t* bytes) noexcept
{
    std::uint32_t value;
    std::memcpy (&value, bytes, 4);
    return value; // the format is little-endian, as are the machines the engine runs on
}

// A DXT colour block (8 bytes) into the texels' R, G and B with the alpha given. Four-colour mode
// always for DXT5; for DXT1 the three-colour mode when the first end point is not the larger,
// whose fourth colour is black.
void colourBlock (const std::uint8_t* bytes, bool alwaysFourColours, std::uint32_t alpha, Block& texels) noexcept
{
    const auto c0 = load16 (bytes);
    const auto c1 = load16 (bytes + 2);
    const auto expand = [] (std::uint32_t colour, std::uint32_t& r, std::uint32_t& g, std::uint32_t& b) {
        r = (colour >> 11) & 0x1F;
        g = (colour >> 5) & 0x3F;
        b = colour & 0x1F;
        r = (r << 3) | (r >> 2);
        g = (g << 2) | (g >> 4);
        b = (b << 3) | (b >> 2);
    };
    std::uint32_t r0, g0, b0, r1, g1, b1;
    expand (c0, r0, g0, b0);
    expand (c1, r1, g1, b1);
    const auto a = alpha << 24;
    std::array<std::uint32_t, 4> palette;
    palette[0] = rgba (r0, g0, b0, 0) | a;
    palette[1] = rgba (r1, g1, b1, 0) | a;
    if (alwaysFourColours || c0 > c1)
    {
        palette[2] = rgba ((2 * r0 + r1) / 3, (2 * g0 + g1) / 3, (2 * b0 + b1) / 3, 0) | a;
        palette[3] = rgba ((r0 + 2 * r1) / 3, (g0 + 2 * g1) / 3, (b0 + 2 * b1) / 3, 0) | a;
    }
    else
    {
        palette[2] = rgba ((r0 + r1) / 2, (g0 + g1) / 2, (b0 + b1) / 2, 0) | a;
        palette[3] = a;
    }
    const auto indices = load32 (bytes + 4);
    for (int texel = 0; texel < 16; ++texel)
        texels[static_cast<std::size_t> (texel)] = palette[(indices >> (2 * texel)) & 3];
}

// An 8-byte alpha block (DXT5's alpha, RGTC1's one channel): the 16 values, row by row.
void alphaBlock (const std::uint8_t* bytes, std::array<std::uint8_t, 16>& values) noexcept
{
    const std::uint32_t a0 = bytes[0];
    const std::uint32_t a1 = bytes[1];
    std::array<std::uint8_t, 8> palette;
    palette[0] = static_cast<std::uint8_t> (a0);
    palette[1] = static_cast<std::uint8_t> (a1);
    if (a0 > a1)
        for (std::uint32_t i = 1; i < 7; ++i)
            palette[i + 1] = static_cast<std::uint8_t> (((7 - i) * a0 + i * a1) / 7);
    else
    {
        for (std::uint32_t i = 1; i < 5; ++i)
            palette[i + 1] = static_cast<std::uint8_t> (((5 - i) * a0 + i * a1) / 5);
        palette[6] = 0;
        palette[7] = 255;
    }
    std::uint64_t indices = 0;
    for (int i = 5; i >= 0; --i)
        indices = (indices << 8) | bytes[2 + i];
    for (int texel = 0; texel < 16; ++texel)
        values[static_cast<std::size_t> (texel)] = palette[(indices >> (3 * texel)) & 7];
}

// Scaled YCoCg (Co, Cg, scale and Y in R, G, B and A) into opaque RGB, in place, as the GPU pass
// converts it: Co and Cg centred on 128 and divided by the scale.
void scaledYCoCgToRgb (Block& texels) noexcept
{
    for (auto& texel : texels)
    {
        const auto co0 = static_cast<float> (static_cast<int> (texel & 0xFF) - 128);
        const auto cg0 = static_cast<float> (static_cast<int> ((texel >> 8) & 0xFF) - 128);
        const auto scale = static_cast<float> ((texel >> 16) & 0xFF) * (1.0f / 8.0f) + 1.0f;
        const auto y = static_cast<float> (texel >> 24);
        const float co = co0 / scale;
        const float cg = cg0 / scale;
        const auto channel = [] (float value) {
            return static_cast<std::uint32_t> (std::clamp (value, 0.0f, 255.0f) + 0.5f);
        };
        texel = rgba (channel (y + co - cg), channel (y + cg), channel (y - co - cg), 255);
    }
}

// Writes a block's texels into the picture at block (column, row) of the top-down picture, into
// rows stored bottom row first; texels outside the picture (its right and bottom edges, where
// the size is not a multiple of 4) are left out.
void store (const Block& texels, int column, int row, int width, int height, std::uint8_t* out) noexcept
{
    const int x = column * 4;
    const int visible = std::min (4, width - x);
    const auto rowBytes = static_cast<std::size_t> (width) * 4;
    for (int line = 0; line < 4; ++line)
    {
        const int y = row * 4 + line;
        if (y >= height)
            return;
        auto* target = out + static_cast<std::size_t> (height - 1 - y) * rowBytes + static_cast<std::size_t> (x) * 4;
        std::memcpy (target, texels.data() + line * 4, static_cast<std::size_t> (visible) * 4);
    }
}

enum class Layout
{
    opaqueDXT1,
    alphaDXT5,
    scaledYCoCg,
    scaledYCoCgWithAlpha,
    alphaOnly
};

void decodeBlock (Layout layout, const HapPicture& hap, std::size_t block, Block& texels) noexcept
{
    const auto* first = hap.textures[0].blocks.data();
    std::array<std::uint8_t, 16> alpha;
    switch (layout)
    {
        case Layout::opaqueDXT1:
            colourBlock (first + block * 8, false, 255, texels);
            return;
        case Layout::alphaDXT5:
        case Layout::scaledYCoCg:
        case Layout::scaledYCoCgWithAlpha:
        {
            const auto* bytes = first + block * 16;
            colourBlock (bytes + 8, true, 0, texels);
            alphaBlock (bytes, alpha);
            for (std::size_t texel = 0; texel < 16; ++texel)
                texels[texel] |= static_cast<std::uint32_t> (alpha[texel]) << 24;
            if (layout == Layout::alphaDXT5)
                return;
            scaledYCoCgToRgb (texels);
            if (layout == Layout::scaledYCoCg)
                return;
            alphaBlock (hap.textures[1].blocks.data() + block * 8, alpha);
            for (std::size_t texel = 0; texel < 16; ++texel)
                texels[texel] = (texels[texel] & 0x00FFFFFFu) | (static_cast<std::uint32_t> (alpha[texel]) << 24);
            return;
        }
        case Layout::alphaOnly:
            alphaBlock (first + block * 8, alpha);
            for (std::size_t texel = 0; texel < 16; ++texel)
                texels[texel] = rgba (alpha[texel], alpha[texel], alpha[texel], 255);
            return;
    }
}

} // namespace

MediaResult<void> decodeHapPixels (const HapPicture& hap, int width, int height, std::span<std::uint8_t> out,
                                   SliceWorkers& workers)
{
    if (width <= 0 || height <= 0)
        return failure (MediaError { "A Hap picture has no size" });
    const int columns = (width + 3) / 4;
    const int rows = (height + 3) / 4;
    const auto blocks = static_cast<std::size_t> (columns) * static_cast<std::size_t> (rows);
    if (out.size() != static_cast<std::size_t> (width) * static_cast<std::size_t> (height) * 4)
        return failure (MediaError { "A Hap picture's pixels do not fit its size" });

    const auto images = hap.images();
    if (images.empty())
        return failure (MediaError { "A Hap picture holds no texture" });
    Layout layout = Layout::opaqueDXT1;
    switch (images.front().format)
    {
        case HapTextureFormat::rgbDXT1: layout = Layout::opaqueDXT1; break;
        case HapTextureFormat::rgbaDXT5: layout = Layout::alphaDXT5; break;
        case HapTextureFormat::alphaRGTC1: layout = Layout::alphaOnly; break;
        case HapTextureFormat::scaledYCoCgDXT5:
            layout = images.size() > 1 ? Layout::scaledYCoCgWithAlpha : Layout::scaledYCoCg;
            break;
    }
    for (const auto& texture : images)
        if (texture.blocks.size() != blocks * hapBlockBytes (texture.format))
            return failure (MediaError { "A Hap texture of " + std::to_string (texture.blocks.size())
                                         + " bytes does not fit its picture" });
    if (layout == Layout::scaledYCoCgWithAlpha && images[1].format != HapTextureFormat::alphaRGTC1)
        return failure (MediaError { "A Hap picture's second image is not alpha" });

    // A few bands per thread, so a thread held up elsewhere does not hold the frame up.
    const int bands = std::min (rows, workers.threads() * 4);
    workers.run (bands, [&] (int band) {
        const int firstRow = rows * band / bands;
        const int endRow = rows * (band + 1) / bands;
        Block texels;
        for (int row = firstRow; row < endRow; ++row)
            for (int column = 0; column < columns; ++column)
            {
                decodeBlock (layout, hap, static_cast<std::size_t> (row) * static_cast<std::size_t> (columns)
                                              + static_cast<std::size_t> (column),
                             texels);
                store (texels, column, row, width, height, out.data());
            }
    });
    return {};
}

} // namespace qv
