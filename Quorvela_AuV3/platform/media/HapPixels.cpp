#include "platform/media/HapPixels.h"

#include "platform/VectorClones.h"
#include "platform/media/SliceWorkers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#if defined(__x86_64__) && defined(__GNUC__)
    #include <immintrin.h>
    #define QV_HAP_SHUFFLES 1
#endif

namespace qv {

namespace {

// Where a block's four rows of texels go, top row first: four texels of 4 bytes (R, G, B, A)
// from each address.
using Lines = std::array<std::uint8_t*, 4>;

constexpr std::uint32_t rgba (std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) noexcept
{
    return r | (g << 8) | (b << 16) | (a << 24);
}

// Stores through memcpy compile to plain moves at any alignment.
void put (std::uint8_t* at, std::uint32_t texel) noexcept { std::memcpy (at, &texel, 4); }

std::uint32_t load16 (const std::uint8_t* bytes) noexcept { return bytes[0] | (static_cast<std::uint32_t> (bytes[1]) << 8); }

std::uint32_t load32 (const std::uint8_t* bytes) noexcept
{
    return bytes[0] | (static_cast<std::uint32_t> (bytes[1]) << 8) | (static_cast<std::uint32_t> (bytes[2]) << 16)
         | (static_cast<std::uint32_t> (bytes[3]) << 24);
}

// The four colours of a DXT colour block (8 bytes) with the alpha given. Four-colour mode always
// for DXT5; for DXT1 the three-colour mode when the first end point is not the larger, whose
// fourth colour is black. Each colour is written once, whole: the lookups that follow read them
// straight from those stores.
std::array<std::uint32_t, 4> colourPalette (const std::uint8_t* bytes, bool alwaysFourColours, std::uint32_t alpha) noexcept
{
    const auto c0 = load16 (bytes);
    const auto c1 = load16 (bytes + 2);
    const auto red = [] (std::uint32_t colour) { const auto r = (colour >> 11) & 0x1F; return (r << 3) | (r >> 2); };
    const auto green = [] (std::uint32_t colour) { const auto g = (colour >> 5) & 0x3F; return (g << 2) | (g >> 4); };
    const auto blue = [] (std::uint32_t colour) { const auto b = colour & 0x1F; return (b << 3) | (b >> 2); };
    const auto r0 = red (c0), g0 = green (c0), b0 = blue (c0);
    const auto r1 = red (c1), g1 = green (c1), b1 = blue (c1);
    std::array<std::uint32_t, 4> palette;
    palette[0] = rgba (r0, g0, b0, alpha);
    palette[1] = rgba (r1, g1, b1, alpha);
    if (alwaysFourColours || c0 > c1)
    {
        palette[2] = rgba ((2 * r0 + r1) / 3, (2 * g0 + g1) / 3, (2 * b0 + b1) / 3, alpha);
        palette[3] = rgba ((r0 + 2 * r1) / 3, (g0 + 2 * g1) / 3, (b0 + 2 * b1) / 3, alpha);
    }
    else
    {
        palette[2] = rgba ((r0 + r1) / 2, (g0 + g1) / 2, (b0 + b1) / 2, alpha);
        palette[3] = rgba (0, 0, 0, alpha);
    }
    return palette;
}

// The eight values of an 8-byte alpha block (DXT5's alpha, RGTC1's one channel), the first in
// the lowest byte: its end points and six between them, or four between them, 0 and 255.
std::uint64_t alphaPalette (const std::uint8_t* bytes) noexcept
{
    const std::uint64_t a0 = bytes[0];
    const std::uint64_t a1 = bytes[1];
    std::uint64_t palette = a0 | (a1 << 8);
    if (a0 > a1)
        for (std::uint64_t i = 1; i < 7; ++i)
            palette |= (((7 - i) * a0 + i * a1) / 7) << (8 * (i + 1));
    else
    {
        for (std::uint64_t i = 1; i < 5; ++i)
            palette |= (((5 - i) * a0 + i * a1) / 5) << (8 * (i + 1));
        palette |= std::uint64_t { 255 } << 56;
    }
    return palette;
}

// An 8-byte alpha block's 16 values, row by row.
std::array<std::uint8_t, 16> alphaValues (const std::uint8_t* bytes) noexcept
{
    const auto palette = alphaPalette (bytes);
    const std::uint64_t indices = load32 (bytes + 2) | (static_cast<std::uint64_t> (load16 (bytes + 6)) << 32);
    std::array<std::uint8_t, 16> values;
    for (int texel = 0; texel < 16; ++texel)
        values[static_cast<std::size_t> (texel)] = static_cast<std::uint8_t> (palette >> (8 * ((indices >> (3 * texel)) & 7)));
    return values;
}

// Texels converted together, a count fixed at compile time so the loop becomes vector code.
constexpr int texelRun = 16;

// Scaled YCoCg texels (Co, Cg, scale and Y in R, G, B and A) into opaque RGB in place, as the
// GPU pass converts them: Co and Cg centred on 128 and divided by the scale (blue ÷ 8 + 1).
QV_VECTOR_CLONES
void scaledYCoCgRun (std::uint8_t* texels) noexcept
{
    std::array<std::uint32_t, texelRun> run;
    std::memcpy (run.data(), texels, sizeof run);
    for (auto& texel : run)
    {
        const float co = static_cast<float> (static_cast<std::int32_t> (texel & 0xFF) - 128);
        const float cg = static_cast<float> (static_cast<std::int32_t> ((texel >> 8) & 0xFF) - 128);
        const float inverse = 8.0f / (static_cast<float> (static_cast<std::int32_t> ((texel >> 16) & 0xFF)) + 8.0f);
        // Half added for rounding to the nearest code once the value is cut to a whole one.
        const float y = static_cast<float> (static_cast<std::int32_t> (texel >> 24)) + 0.5f;
        const auto channel = [] (float value) {
            return static_cast<std::uint32_t> (static_cast<std::int32_t> (std::min (std::max (value, 0.0f), 255.0f)));
        };
        texel = channel (y + (co - cg) * inverse) | (channel (y + cg * inverse) << 8) | (channel (y - (co + cg) * inverse) << 16)
              | 0xFF000000u;
    }
    std::memcpy (texels, run.data(), sizeof run);
}

// A row of `count` texels through scaledYCoCgRun, its last part through a spare run.
void scaledYCoCgToRgb (std::uint8_t* texels, int count) noexcept
{
    int done = 0;
    for (; done + texelRun <= count; done += texelRun)
        scaledYCoCgRun (texels + 4 * done);
    if (done == count)
        return;
    std::array<std::uint8_t, 4 * texelRun> rest {};
    const auto bytes = static_cast<std::size_t> (count - done) * 4;
    std::memcpy (rest.data(), texels + 4 * done, bytes);
    scaledYCoCgRun (rest.data());
    std::memcpy (texels + 4 * done, rest.data(), bytes);
}

enum class Layout
{
    opaqueDXT1,
    alphaDXT5,
    scaledYCoCg,
    scaledYCoCgWithAlpha,
    alphaOnly
};

// One block of DXT1 into the lines, on any machine.
void opaqueBlock (const std::uint8_t* bytes, const Lines& lines) noexcept
{
    const auto palette = colourPalette (bytes, false, 255);
    const auto indices = load32 (bytes + 4);
    for (std::size_t line = 0; line < 4; ++line)
    {
        const auto bits = indices >> (8 * line);
        put (lines[line], palette[bits & 3]);
        put (lines[line] + 4, palette[(bits >> 2) & 3]);
        put (lines[line] + 8, palette[(bits >> 4) & 3]);
        put (lines[line] + 12, palette[(bits >> 6) & 3]);
    }
}

#if QV_HAP_SHUFFLES
// For the four 2-bit indices of one row of a block (one byte), the byte shuffle that picks their
// four palette colours.
constexpr auto rowShuffles = [] {
    std::array<std::array<std::uint8_t, 16>, 256> table {};
    for (int row = 0; row < 256; ++row)
        for (int texel = 0; texel < 4; ++texel)
            for (int byte = 0; byte < 4; ++byte)
                table[static_cast<std::size_t> (row)][static_cast<std::size_t> (texel * 4 + byte)]
                    = static_cast<std::uint8_t> (((row >> (2 * texel)) & 3) * 4 + byte);
    return table;
}();

// The same with one byte shuffle and one 16-byte store a row, on processors with SSSE3.
__attribute__ ((target ("ssse3"))) void opaqueBlockShuffled (const std::uint8_t* bytes, const Lines& lines) noexcept
{
    const auto palette = colourPalette (bytes, false, 255);
    const auto colours = _mm_set_epi32 (static_cast<int> (palette[3]), static_cast<int> (palette[2]),
                                        static_cast<int> (palette[1]), static_cast<int> (palette[0]));
    const auto indices = load32 (bytes + 4);
    for (std::size_t line = 0; line < 4; ++line)
    {
        const auto& shuffle = rowShuffles[(indices >> (8 * line)) & 0xFF];
        const auto picked = _mm_shuffle_epi8 (colours, _mm_loadu_si128 (reinterpret_cast<const __m128i*> (shuffle.data())));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (lines[line]), picked);
    }
}

// For 12 bits of an alpha block's indices (four texels'), the four 3-bit indices a byte each.
constexpr auto alphaIndexBytes = [] {
    std::array<std::uint32_t, 4096> table {};
    for (std::uint32_t bits = 0; bits < 4096; ++bits)
        for (std::uint32_t texel = 0; texel < 4; ++texel)
            table[bits] |= ((bits >> (3 * texel)) & 7) << (8 * texel);
    return table;
}();

// Byte shuffles that move the alpha values of one row of a block (four bytes from 4 × row) to
// the alpha of its four texels, and the same values to their grey R, G and B; other bytes zero.
constexpr auto alphaPlaces = [] {
    std::array<std::array<std::uint8_t, 16>, 4> table {};
    for (int line = 0; line < 4; ++line)
        for (int texel = 0; texel < 4; ++texel)
            for (int byte = 0; byte < 4; ++byte)
                table[static_cast<std::size_t> (line)][static_cast<std::size_t> (texel * 4 + byte)]
                    = byte == 3 ? static_cast<std::uint8_t> (line * 4 + texel) : 0x80;
    return table;
}();
constexpr auto greyPlaces = [] {
    std::array<std::array<std::uint8_t, 16>, 4> table {};
    for (int line = 0; line < 4; ++line)
        for (int texel = 0; texel < 4; ++texel)
            for (int byte = 0; byte < 4; ++byte)
                table[static_cast<std::size_t> (line)][static_cast<std::size_t> (texel * 4 + byte)]
                    = byte == 3 ? 0x80 : static_cast<std::uint8_t> (line * 4 + texel);
    return table;
}();

__attribute__ ((target ("ssse3"))) __m128i loadShuffle (const std::array<std::uint8_t, 16>& shuffle) noexcept
{
    return _mm_loadu_si128 (reinterpret_cast<const __m128i*> (shuffle.data()));
}

// An alpha block's 16 values in texel order, by one byte shuffle of its palette.
__attribute__ ((target ("ssse3"))) __m128i alphaVector (const std::uint8_t* bytes) noexcept
{
    const auto palette = _mm_cvtsi64_si128 (static_cast<long long> (alphaPalette (bytes)));
    const std::uint64_t indices = load32 (bytes + 2) | (static_cast<std::uint64_t> (load16 (bytes + 6)) << 32);
    const auto picks = _mm_set_epi32 (static_cast<int> (alphaIndexBytes[(indices >> 36) & 0xFFF]),
                                      static_cast<int> (alphaIndexBytes[(indices >> 24) & 0xFFF]),
                                      static_cast<int> (alphaIndexBytes[(indices >> 12) & 0xFFF]),
                                      static_cast<int> (alphaIndexBytes[indices & 0xFFF]));
    return _mm_shuffle_epi8 (palette, picks);
}

__attribute__ ((target ("ssse3"))) void alphaBlockShuffled (const std::uint8_t* bytes, const Lines& lines) noexcept
{
    const auto palette = colourPalette (bytes + 8, true, 0);
    const auto colours = _mm_set_epi32 (static_cast<int> (palette[3]), static_cast<int> (palette[2]),
                                        static_cast<int> (palette[1]), static_cast<int> (palette[0]));
    const auto alpha = alphaVector (bytes);
    const auto indices = load32 (bytes + 12);
    for (std::size_t line = 0; line < 4; ++line)
    {
        const auto picked = _mm_shuffle_epi8 (colours, loadShuffle (rowShuffles[(indices >> (8 * line)) & 0xFF]));
        const auto placed = _mm_shuffle_epi8 (alpha, loadShuffle (alphaPlaces[line]));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (lines[line]), _mm_or_si128 (picked, placed));
    }
}

__attribute__ ((target ("ssse3"))) void alphaImageBlockShuffled (const std::uint8_t* bytes, const Lines& lines) noexcept
{
    const auto alpha = alphaVector (bytes);
    const auto colour = _mm_set1_epi32 (0x00FFFFFF);
    for (std::size_t line = 0; line < 4; ++line)
    {
        auto* at = reinterpret_cast<__m128i*> (lines[line]);
        const auto kept = _mm_and_si128 (_mm_loadu_si128 (at), colour);
        _mm_storeu_si128 (at, _mm_or_si128 (kept, _mm_shuffle_epi8 (alpha, loadShuffle (alphaPlaces[line]))));
    }
}

__attribute__ ((target ("ssse3"))) void greyBlockShuffled (const std::uint8_t* bytes, const Lines& lines) noexcept
{
    const auto grey = alphaVector (bytes);
    const auto opaque = _mm_set1_epi32 (static_cast<int> (0xFF000000u));
    for (std::size_t line = 0; line < 4; ++line)
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (lines[line]),
                          _mm_or_si128 (_mm_shuffle_epi8 (grey, loadShuffle (greyPlaces[line])), opaque));
}

#endif

// Whether the block decoders may use byte shuffles on this processor.
bool shufflesRun() noexcept
{
#if QV_HAP_SHUFFLES
    static const bool supported = __builtin_cpu_supports ("ssse3");
    return supported;
#else
    return false;
#endif
}

// One block of a DXT5 texture (Hap Alpha's RGBA, or Hap Q's scaled YCoCg before its conversion)
// into the lines.
void alphaBlock (const HapPicture& hap, std::size_t block, const Lines& lines) noexcept
{
    const auto* bytes = hap.textures[0].blocks.data() + block * 16;
    const auto palette = colourPalette (bytes + 8, true, 0);
    const auto fourth = alphaValues (bytes);
    const auto indices = load32 (bytes + 12);
    // Each texel is stored as it is made: a row gathered first and copied as one would wait on
    // its four stores.
    for (std::size_t texel = 0; texel < 16; ++texel)
        put (lines[texel / 4] + 4 * (texel % 4),
             palette[(indices >> (2 * texel)) & 3] | (static_cast<std::uint32_t> (fourth[texel]) << 24));
}

// The alpha image's block into the fourth byte of the lines' texels.
void alphaImageBlock (const std::uint8_t* bytes, const Lines& lines) noexcept
{
    const auto alpha = alphaValues (bytes);
    for (std::size_t texel = 0; texel < 16; ++texel)
        lines[texel / 4][4 * (texel % 4) + 3] = alpha[texel];
}

void greyBlock (const std::uint8_t* bytes, const Lines& lines) noexcept
{
    const auto grey = alphaValues (bytes);
    for (std::size_t texel = 0; texel < 16; ++texel)
        put (lines[texel / 4] + 4 * (texel % 4), rgba (grey[texel], grey[texel], grey[texel], 255));
}

// Decodes block number `block` of the picture's textures into the lines, with byte shuffles or
// in plain code.
template <Layout layout, bool shuffled>
void decodeBlock (const HapPicture& hap, std::size_t block, const Lines& lines) noexcept
{
    const auto* first = hap.textures[0].blocks.data();
#if QV_HAP_SHUFFLES
    if constexpr (shuffled)
    {
        if constexpr (layout == Layout::opaqueDXT1)
            opaqueBlockShuffled (first + block * 8, lines);
        else if constexpr (layout == Layout::alphaOnly)
            greyBlockShuffled (first + block * 8, lines);
        else
            alphaBlockShuffled (first + block * 16, lines);
        return;
    }
#endif
    if constexpr (layout == Layout::opaqueDXT1)
        opaqueBlock (first + block * 8, lines);
    else if constexpr (layout == Layout::alphaOnly)
        greyBlock (first + block * 8, lines);
    else
        alphaBlock (hap, block, lines);
}

// The alpha image's block into the fourth byte of the lines' texels.
template <bool shuffled>
void alphaImageInto (const std::uint8_t* bytes, const Lines& lines) noexcept
{
#if QV_HAP_SHUFFLES
    if constexpr (shuffled)
        return alphaImageBlockShuffled (bytes, lines);
#endif
    alphaImageBlock (bytes, lines);
}

// Block rows firstRow ..< endRow of the picture into `out`, bottom row first.
template <Layout layout, bool shuffled>
void decodeRows (const HapPicture& hap, int width, int height, int firstRow, int endRow, std::uint8_t* out) noexcept
{
    const int columns = (width + 3) / 4;
    const auto rowBytes = static_cast<std::size_t> (width) * 4;
    // Blocks over the picture's right or bottom edge decode into spare texels first.
    std::array<std::uint8_t, 64> edge;
    for (int row = firstRow; row < endRow; ++row)
    {
        const int visibleLines = std::min (4, height - row * 4);
        std::array<std::uint8_t*, 4> rowStarts {};
        for (int line = 0; line < visibleLines; ++line)
            rowStarts[static_cast<std::size_t> (line)] = out + static_cast<std::size_t> (height - 1 - (row * 4 + line)) * rowBytes;
        for (int column = 0; column < columns; ++column)
        {
            const auto block = static_cast<std::size_t> (row) * static_cast<std::size_t> (columns) + static_cast<std::size_t> (column);
            const auto x = static_cast<std::size_t> (column) * 16;
            const int visibleTexels = std::min (4, width - column * 4);
            if (visibleLines == 4 && visibleTexels == 4)
            {
                decodeBlock<layout, shuffled> (hap, block, { rowStarts[0] + x, rowStarts[1] + x, rowStarts[2] + x, rowStarts[3] + x });
                continue;
            }
            decodeBlock<layout, shuffled> (hap, block, { edge.data(), edge.data() + 16, edge.data() + 32, edge.data() + 48 });
            for (int line = 0; line < visibleLines; ++line)
                std::memcpy (rowStarts[static_cast<std::size_t> (line)] + x, edge.data() + line * 16,
                             static_cast<std::size_t> (visibleTexels) * 4);
        }
        if constexpr (layout == Layout::scaledYCoCg || layout == Layout::scaledYCoCgWithAlpha)
            for (int line = 0; line < visibleLines; ++line)
                scaledYCoCgToRgb (rowStarts[static_cast<std::size_t> (line)], width);
        if constexpr (layout == Layout::scaledYCoCgWithAlpha)
        {
            const auto* alphaBlocks = hap.textures[1].blocks.data();
            for (int column = 0; column < columns; ++column)
            {
                const auto block = static_cast<std::size_t> (row) * static_cast<std::size_t> (columns) + static_cast<std::size_t> (column);
                const auto x = static_cast<std::size_t> (column) * 16;
                const int visibleTexels = std::min (4, width - column * 4);
                if (visibleLines == 4 && visibleTexels == 4)
                {
                    alphaImageInto<shuffled> (alphaBlocks + block * 8, { rowStarts[0] + x, rowStarts[1] + x, rowStarts[2] + x, rowStarts[3] + x });
                    continue;
                }
                const auto alpha = alphaValues (alphaBlocks + block * 8);
                for (int line = 0; line < visibleLines; ++line)
                    for (int texel = 0; texel < visibleTexels; ++texel)
                        rowStarts[static_cast<std::size_t> (line)][x + static_cast<std::size_t> (texel) * 4 + 3]
                            = alpha[static_cast<std::size_t> (line * 4 + texel)];
            }
        }
    }
}

using RowDecoder = void (*) (const HapPicture&, int, int, int, int, std::uint8_t*) noexcept;

template <bool shuffled>
constexpr RowDecoder rowDecoderFor (Layout layout) noexcept
{
    switch (layout)
    {
        case Layout::opaqueDXT1: return decodeRows<Layout::opaqueDXT1, shuffled>;
        case Layout::alphaDXT5: return decodeRows<Layout::alphaDXT5, shuffled>;
        case Layout::scaledYCoCg: return decodeRows<Layout::scaledYCoCg, shuffled>;
        case Layout::scaledYCoCgWithAlpha: return decodeRows<Layout::scaledYCoCgWithAlpha, shuffled>;
        case Layout::alphaOnly: break;
    }
    return decodeRows<Layout::alphaOnly, shuffled>;
}

} // namespace

MediaResult<void> decodeHapPixels (const HapPicture& hap, int width, int height, std::span<std::uint8_t> out,
                                   SliceWorkers& workers, HapDecoding decoding)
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
    const auto decodeRowsOf = decoding == HapDecoding::fastest && shufflesRun() ? rowDecoderFor<true> (layout)
                                                                                : rowDecoderFor<false> (layout);
    workers.run (bands, [&] (int band) {
        decodeRowsOf (hap, width, height, rows * band / bands, rows * (band + 1) / bands, out.data());
    });
    return {};
}

} // namespace qv
