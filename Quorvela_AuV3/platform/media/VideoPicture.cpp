/*
 * Describes how the planes of a decoded picture lie in memory. yuvLayoutOf() accepts only planar
 * Y'CbCr formats, with or without alpha, whose samples fill one byte or a little-endian pair, and
 * gives nothing for the rest. planeSize() derives each plane's dimensions from such a layout.
 */
#include "platform/media/VideoPicture.h"

extern "C" {
#include <libavutil/common.h>
#include <libavutil/pixdesc.h>
}

namespace qv {

std::optional<YuvLayout> yuvLayoutOf (int pixelFormat) noexcept
{
    const auto* descriptor = av_pix_fmt_desc_get (static_cast<AVPixelFormat> (pixelFormat));
    if (descriptor == nullptr)
        return std::nullopt;
    constexpr auto refused = AV_PIX_FMT_FLAG_BE | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_HWACCEL
                           | AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_FLOAT | AV_PIX_FMT_FLAG_BAYER;
    if ((descriptor->flags & refused) != 0 || (descriptor->flags & AV_PIX_FMT_FLAG_PLANAR) == 0)
        return std::nullopt;
    const bool alpha = (descriptor->flags & AV_PIX_FMT_FLAG_ALPHA) != 0;
    // Grey formats stop here, having one component, or two with alpha.
    if (descriptor->nb_components != (alpha ? 4 : 3))
        return std::nullopt;

    YuvLayout layout;
    layout.bits = descriptor->comp[0].depth;
    layout.bytesPerSample = layout.bits > 8 ? 2 : 1;
    layout.chromaShiftX = descriptor->log2_chroma_w;
    layout.chromaShiftY = descriptor->log2_chroma_h;
    layout.alpha = alpha;
    if (layout.bits < 8 || layout.bits > 16)
        return std::nullopt;
    // Samples must share one depth and sit in the low bits: yuv420p10le passes, while P010, which
    // keeps its 10 bits shifted up by 6, is refused.
    for (int i = 0; i < descriptor->nb_components; ++i)
        if (descriptor->comp[i].depth != layout.bits || descriptor->comp[i].shift != 0)
            return std::nullopt;

    const auto& luma = descriptor->comp[0];
    const auto& cb = descriptor->comp[1];
    const auto& cr = descriptor->comp[2];
    const int sample = layout.bytesPerSample;
    if (luma.plane != 0 || luma.step != sample || luma.offset != 0)
        return std::nullopt;
    // Chroma is either two planes or one plane of Cb, Cr pairs. NV12 fits the second case with
    // step 2 and offsets 0 and 1; NV21 stores Cr first and is refused.
    if (cb.plane == 1 && cr.plane == 2 && cb.step == sample && cr.step == sample && cb.offset == 0 && cr.offset == 0)
        layout.interleavedChroma = false;
    else if (cb.plane == 1 && cr.plane == 1 && cb.step == 2 * sample && cr.step == 2 * sample && cb.offset == 0
             && cr.offset == sample)
        layout.interleavedChroma = true;
    else
        return std::nullopt;
    if (alpha)
    {
        const auto& a = descriptor->comp[3];
        if (a.plane != layout.planeCount() - 1 || a.step != sample || a.offset != 0)
            return std::nullopt;
    }
    return layout;
}

PlaneSize planeSize (const YuvLayout& layout, int plane, int width, int height) noexcept
{
    // With interleaved chroma, plane 2 can only be alpha, which has the full size.
    const bool chroma = plane == 1 || (plane == 2 && ! layout.interleavedChroma);
    if (! chroma)
        return { width, height };
    // Rounds up so that an odd edge keeps its chroma: width 5 with a shift of 1 gives 3. For
    // interleaved chroma the width counts pairs.
    return { AV_CEIL_RSHIFT (width, layout.chromaShiftX), AV_CEIL_RSHIFT (height, layout.chromaShiftY) };
}

} // namespace qv
