/*
 * Works out how a decoded picture's Y'CbCr samples become RGB, in two steps that share no state.
 * The first reads the frame's colour tags, falling back on its size and pixel format, and gives a
 * matrix and a range. The second turns that pair, with the sample depth and texture scale the
 * caller supplies, into one matrix and offset. Range expansion, chroma centring and colour weights
 * are all folded into that map, so whoever applies it needs no further correction.
 */
#include "platform/media/ColourEncoding.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <cmath>

namespace qv {

namespace {

// Pictures larger than this in either direction are high definition.
constexpr int standardDefinitionWidth = 1024;
constexpr int standardDefinitionHeight = 576;

// Kr and Kb only; Kg is whatever remains to 1, so grey keeps equal R, G and B.
struct LumaWeights
{
    double red;
    double blue;
};

LumaWeights weightsOf (ColourMatrix matrix) noexcept
{
    switch (matrix)
    {
        case ColourMatrix::bt709: return { 0.2126, 0.0722 };
        case ColourMatrix::bt2020: return { 0.2627, 0.0593 };
        case ColourMatrix::bt601: break;
    }
    return { 0.299, 0.114 };
}

// These formats imply full range by their pixel format alone, which matters when the range tag is
// unset.
bool isJpegFormat (int format) noexcept
{
    switch (static_cast<AVPixelFormat> (format))
    {
        case AV_PIX_FMT_YUVJ420P:
        case AV_PIX_FMT_YUVJ422P:
        case AV_PIX_FMT_YUVJ444P:
        case AV_PIX_FMT_YUVJ440P:
        case AV_PIX_FMT_YUVJ411P:
            return true;
        default:
            return false;
    }
}

} // namespace

ColourEncoding colourEncodingOf (const AVFrame& frame) noexcept
{
    ColourEncoding encoding;
    switch (frame.colorspace)
    {
        case AVCOL_SPC_BT709:
            encoding.matrix = ColourMatrix::bt709;
            break;
        case AVCOL_SPC_BT2020_NCL:
        case AVCOL_SPC_BT2020_CL:
            encoding.matrix = ColourMatrix::bt2020;
            break;
        case AVCOL_SPC_BT470BG:
        case AVCOL_SPC_SMPTE170M:
        case AVCOL_SPC_FCC:
            encoding.matrix = ColourMatrix::bt601;
            break;
        default:
            // Matrices not listed above land here too. One side over the limit is enough: 1280 ×
            // 720 gets BT.709, while exactly 1024 × 576 stays BT.601.
            encoding.matrix = frame.width > standardDefinitionWidth || frame.height > standardDefinitionHeight
                                ? ColourMatrix::bt709
                                : ColourMatrix::bt601;
            break;
    }
    // An explicit range tag wins over the pixel format: a JPEG format tagged as limited stays
    // limited.
    encoding.fullRange = frame.color_range == AVCOL_RANGE_JPEG
                      || (frame.color_range == AVCOL_RANGE_UNSPECIFIED && isJpegFormat (frame.format));
    return encoding;
}

YuvToRgb yuvToRgb (ColourEncoding encoding, int bits, double sampleMaximum) noexcept
{
    // Each of Y', Cb, Cr as an affine function of its sample: value = sample × scale + bias.
    const double step = std::ldexp (1.0, bits - 8);
    const double top = std::ldexp (1.0, bits) - 1.0;
    double lumaScale, lumaBias, chromaScale, chromaBias;
    if (encoding.fullRange)
    {
        lumaScale = sampleMaximum / top;
        lumaBias = 0.0;
        chromaScale = sampleMaximum / top;
        // Neutral chroma is code 128 × step, 512 of 1023 at 10 bits, so this bias varies with
        // depth; in limited range the step cancels out.
        chromaBias = -128.0 * step / top;
    }
    else
    {
        // For 10-bit codes in a 16-bit texture, step is 4: white, code 940, gives 940 ÷ 876 − 16 ÷
        // 219 = 1.
        lumaScale = sampleMaximum / (219.0 * step);
        lumaBias = -16.0 / 219.0;
        chromaScale = sampleMaximum / (224.0 * step);
        chromaBias = -128.0 / 224.0;
    }

    // R = Y' + 2(1 − Kr) Cr, B = Y' + 2(1 − Kb) Cb, G = (Y' − Kr R − Kb B) ÷ Kg.
    const auto [kr, kb] = weightsOf (encoding.matrix);
    const double kg = 1.0 - kr - kb;
    const double redFromCr = 2.0 * (1.0 - kr);
    const double blueFromCb = 2.0 * (1.0 - kb);
    // Putting R and B into the G formula cancels Y' down to weight 1 and leaves these two; for
    // BT.709 they are about −0.187 and −0.468.
    const double greenFromCb = -kb * blueFromCb / kg;
    const double greenFromCr = -kr * redFromCr / kg;

    // Rows: R, G, B; columns: Y', Cb, Cr.
    const double weights[3][3] = { { 1.0, 0.0, redFromCr }, { 1.0, greenFromCb, greenFromCr }, { 1.0, blueFromCb, 0.0 } };
    const double scales[3] = { lumaScale, chromaScale, chromaScale };
    const double biases[3] = { lumaBias, chromaBias, chromaBias };

    YuvToRgb map;
    for (int row = 0; row < 3; ++row)
    {
        double offset = 0.0;
        for (int column = 0; column < 3; ++column)
        {
            // Column-major order: the Cr weight of red lands at index 6, not 2.
            map.matrix[static_cast<std::size_t> (column * 3 + row)] = static_cast<float> (weights[row][column] * scales[column]);
            // Biases pass through the colour weights as well: limited BT.709 red gets −0.073 −
            // 1.5748 × 0.5714, about −0.973.
            offset += weights[row][column] * biases[column];
        }
        map.offset[static_cast<std::size_t> (row)] = static_cast<float> (offset);
    }
    return map;
}

} // namespace qv
