// What a decoded picture's tags say of its colours, which pixel formats go to the GPU as planes,
// and the map from their samples to RGB at 8 and 10 bits, in both ranges.

#include "platform/media/ColourEncoding.h"
#include "platform/media/VideoPicture.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <gtest/gtest.h>

#include <array>

namespace qv {
namespace {

struct Rgb
{
    double red, green, blue;
};

// Computes offset + matrix × sample. The matrix is stored column by column, so the factor from
// input column to output row is at column × 3 + row; reading it row by row would swap the
// influence of the inputs.
Rgb apply (const YuvToRgb& map, double y, double cb, double cr)
{
    const std::array<double, 3> in { y, cb, cr };
    std::array<double, 3> out {};
    for (int row = 0; row < 3; ++row)
    {
        out[static_cast<std::size_t> (row)] = map.offset[static_cast<std::size_t> (row)];
        for (int column = 0; column < 3; ++column)
            out[static_cast<std::size_t> (row)] += map.matrix[static_cast<std::size_t> (column * 3 + row)] * in[static_cast<std::size_t> (column)];
    }
    return { out[0], out[1], out[2] };
}

TEST (ColourEncoding, MapsCodesToRgbInEachRangeAndDepth)
{
    // Samples are given as integer codes of the stated bit depth. sampleMaximum is the stored
    // value that reads as 1.0: 255 for bytes, 65535 for 10-bit codes kept in 16-bit samples.
    struct Case
    {
        const char* label;
        ColourEncoding encoding;
        int bits;
        double sampleMaximum;
        double y, cb, cr; // codes
        Rgb expected;
    };
    // The second member is the full-range flag. Limited range at 8 bits puts luma at 16 to 235 and
    // chroma at 128 ± 112; full range uses 0 to 255 for luma.
    const ColourEncoding limited709 { ColourMatrix::bt709, false };
    const ColourEncoding full601 { ColourMatrix::bt601, true };
    // Limited red works out as Y = 16 + 219 × 0.2126 ≈ 62.6, Cb ≈ 102.3 and Cr = 128 + 112 = 240.
    // Full blue has a Cb of 255.5, which no byte can hold, but the sums here are in floating
    // point. The 10-bit codes are four times the 8-bit ones: 940 = 4 × 235 and 512 = 4 × 128.
    for (const auto& each : {
             Case { "limited black", limited709, 8, 255, 16, 128, 128, { 0, 0, 0 } },
             Case { "limited white", limited709, 8, 255, 235, 128, 128, { 1, 1, 1 } },
             // BT.709 red: Y' 0.2126, Cr 0.5.
             Case { "limited red", limited709, 8, 255, 16 + 219 * 0.2126, 128 - 224 * 0.2126 / 1.8556, 240, { 1, 0, 0 } },
             Case { "full white", full601, 8, 255, 255, 128, 128, { 1, 1, 1 } },
             // BT.601 blue: Y' 0.114, Cb 0.5, Cr −0.114 ÷ 1.402.
             Case { "full blue", full601, 8, 255, 255 * 0.114, 128 + 255 * 0.5, 128 - 255 * 0.114 / 1.402, { 0, 0, 1 } },
             Case { "10-bit limited white in 16-bit samples", limited709, 10, 65535, 940, 512, 512, { 1, 1, 1 } },
             Case { "10-bit limited black in 16-bit samples", limited709, 10, 65535, 64, 512, 512, { 0, 0, 0 } },
         })
    {
        const auto map = yuvToRgb (each.encoding, each.bits, each.sampleMaximum);
        // The samples are scaled by the same maximum the map was built for. White at 10 bits reads
        // as only 940 / 65535 ≈ 0.014, so the map itself has to bring it up to 1.
        const auto rgb = apply (map, each.y / each.sampleMaximum, each.cb / each.sampleMaximum, each.cr / each.sampleMaximum);
        EXPECT_NEAR (rgb.red, each.expected.red, 0.01) << each.label;
        EXPECT_NEAR (rgb.green, each.expected.green, 0.01) << each.label;
        EXPECT_NEAR (rgb.blue, each.expected.blue, 0.01) << each.label;
    }
}

TEST (ColourEncoding, UntaggedPicturesAre601AtStandardDefinitionAnd709Above)
{
    struct Case
    {
        int width, height;
        AVColorSpace space;
        AVColorRange range;
        AVPixelFormat format;
        ColourEncoding expected;
    };
    // Size decides only when the matrix is untagged: a 1920 × 1080 picture tagged SMPTE 170M stays
    // BT.601, and a 640 × 480 one tagged BT.709 stays BT.709. The range is limited unless a tag
    // says otherwise or, as in the last row, the YUVJ format itself means full range.
    for (const auto& each : {
             Case { 720, 576, AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_UNSPECIFIED, AV_PIX_FMT_YUV420P, { ColourMatrix::bt601, false } },
             Case { 1280, 720, AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_UNSPECIFIED, AV_PIX_FMT_YUV420P, { ColourMatrix::bt709, false } },
             Case { 1920, 1080, AVCOL_SPC_SMPTE170M, AVCOL_RANGE_MPEG, AV_PIX_FMT_YUV420P, { ColourMatrix::bt601, false } },
             Case { 640, 480, AVCOL_SPC_BT709, AVCOL_RANGE_JPEG, AV_PIX_FMT_YUV420P, { ColourMatrix::bt709, true } },
             Case { 3840, 2160, AVCOL_SPC_BT2020_NCL, AVCOL_RANGE_MPEG, AV_PIX_FMT_YUV420P10LE, { ColourMatrix::bt2020, false } },
             Case { 640, 480, AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_UNSPECIFIED, AV_PIX_FMT_YUVJ420P, { ColourMatrix::bt601, true } },
         })
    {
        // A zeroed frame with no buffers attached: the size, the two tags and the format are all
        // that is filled in, and there is nothing to free.
        AVFrame frame {};
        frame.width = each.width;
        frame.height = each.height;
        frame.colorspace = each.space;
        frame.color_range = each.range;
        frame.format = each.format;
        const auto encoding = colourEncodingOf (frame);
        EXPECT_EQ (encoding.matrix, each.expected.matrix) << each.width << "x" << each.height << " space " << each.space;
        EXPECT_EQ (encoding.fullRange, each.expected.fullRange) << each.width << "x" << each.height << " range " << each.range;
    }
}

TEST (ColourEncoding, PlanesGoToTheGPUOnlyForYuvLayoutsItReads)
{
    // The defaults describe 8-bit planar video without alpha and with full-height chroma, so a row
    // names only what differs. A chromaShiftY of 1 halves the chroma height, as in 4:2:0; 4:2:2
    // and 4:4:4 keep it at 0.
    struct Case
    {
        AVPixelFormat format;
        bool taken;
        int bits = 8;
        bool interleaved = false;
        bool alpha = false;
        int chromaShiftY = 0;
    };
    // The refused rows include near relatives of accepted ones: NV21 is NV12 with its chroma pair
    // swapped, YUV420P10BE has its bytes in the other order, and P010 keeps its 10 bits at the top
    // of each sample. Taken as planes by mistake, they would show wrong colours. The others are
    // RGB, grey, palette or packed formats.
    for (const auto& each : { Case { AV_PIX_FMT_YUV420P, true, 8, false, false, 1 }, Case { AV_PIX_FMT_YUVJ422P, true },
                              Case { AV_PIX_FMT_YUV444P, true }, Case { AV_PIX_FMT_NV12, true, 8, true, false, 1 },
                              Case { AV_PIX_FMT_YUV422P10LE, true, 10 }, Case { AV_PIX_FMT_YUVA444P10LE, true, 10, false, true },
                              Case { AV_PIX_FMT_YUVA420P, true, 8, false, true, 1 },
                              Case { AV_PIX_FMT_NV21, false }, Case { AV_PIX_FMT_YUV420P10BE, false }, Case { AV_PIX_FMT_P010LE, false },
                              Case { AV_PIX_FMT_RGBA, false }, Case { AV_PIX_FMT_RGB0, false }, Case { AV_PIX_FMT_GRAY8, false },
                              Case { AV_PIX_FMT_PAL8, false }, Case { AV_PIX_FMT_YUYV422, false }, Case { AV_PIX_FMT_GBRP, false } })
    {
        const auto layout = yuvLayoutOf (each.format);
        // Stops the test on a mismatch, so the layout is read below only for formats that were
        // expected to have one.
        ASSERT_EQ (layout.has_value(), each.taken) << av_get_pix_fmt_name (each.format);
        if (! layout)
            continue;
        EXPECT_EQ (layout->bits, each.bits) << av_get_pix_fmt_name (each.format);
        EXPECT_EQ (layout->interleavedChroma, each.interleaved) << av_get_pix_fmt_name (each.format);
        EXPECT_EQ (layout->alpha, each.alpha) << av_get_pix_fmt_name (each.format);
        EXPECT_EQ (layout->chromaShiftY, each.chromaShiftY) << av_get_pix_fmt_name (each.format);
    }
}

} // namespace
} // namespace qv
