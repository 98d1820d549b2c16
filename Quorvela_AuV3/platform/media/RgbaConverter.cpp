/*
 * Turns decoded pictures into RGBA with the bottom row first, through a swscale context that is
 * reused from picture to picture. convert() checks the sizes, has prepare() bring the context in
 * line with the picture's shape and colour encoding, then takes one of two paths: sws_scale on
 * bare pointers for a single thread or a picture without reference-counted buffers,
 * sws_scale_frame over slice threads otherwise. Both write straight into the caller's bytes.
 */
#include "platform/media/RgbaConverter.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace qv {

namespace {

// The caller owns the pixels; the buffer reference only lends them to swscale for one picture.
void keepPixels (void*, std::uint8_t*) noexcept {}

} // namespace

bool RgbaConverter::prepare (const AVFrame& picture)
{
    const bool sameShape = scaler != nullptr && picture.width == width && picture.height == height && picture.format == format;
    if (! sameShape)
    {
        // A new context starts with swscale's default colour details, so the remembered encoding
        // goes too and the block below sets the matrix and range again.
        encoding.reset();
        scaler.reset (sws_alloc_context());
        width = picture.width;
        height = picture.height;
        format = picture.format;
        auto* made = scaler.get();
        if (made == nullptr)
            return false;
        // The thread count is an option that must be in place before sws_init_context, so the
        // context is built option by option. Both sizes are the same: only the pixel format
        // changes.
        const bool set = av_opt_set_int (made, "srcw", width, 0) >= 0 && av_opt_set_int (made, "srch", height, 0) >= 0
                      && av_opt_set_int (made, "src_format", format, 0) >= 0 && av_opt_set_int (made, "dstw", width, 0) >= 0
                      && av_opt_set_int (made, "dsth", height, 0) >= 0
                      && av_opt_set_int (made, "dst_format", AV_PIX_FMT_RGBA, 0) >= 0
                      && av_opt_set_int (made, "sws_flags", SWS_BILINEAR, 0) >= 0
                      && av_opt_set_int (made, "threads", threadCount, 0) >= 0;
        if (! set || sws_init_context (made, nullptr, nullptr) < 0)
        {
            // With no context kept, the next call fails the sameShape test and tries again, even
            // for a picture of the same shape.
            scaler.reset();
            return false;
        }
    }

    const auto* descriptor = av_pix_fmt_desc_get (static_cast<AVPixelFormat> (picture.format));
    // Only pictures with luma and two chroma components need a matrix; RGB and grey ones skip
    // this.
    if (descriptor != nullptr && (descriptor->flags & AV_PIX_FMT_FLAG_RGB) == 0 && descriptor->nb_components >= 3)
    {
        const auto wanted = colourEncodingOf (picture);
        if (! encoding || encoding->matrix != wanted.matrix || encoding->fullRange != wanted.fullRange)
        {
            const int colourSpace = wanted.matrix == ColourMatrix::bt709    ? SWS_CS_ITU709
                                  : wanted.matrix == ColourMatrix::bt2020 ? SWS_CS_BT2020
                                                                           : SWS_CS_ITU601;
            // RGBA output is full range, hence the 1 after its coefficients. Brightness 0 and
            // contrast and saturation of 1 << 16, which is 1.0 in 16.16 fixed point, leave the
            // values unadjusted.
            sws_setColorspaceDetails (scaler.get(), sws_getCoefficients (colourSpace), wanted.fullRange ? 1 : 0,
                                      sws_getCoefficients (SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
            encoding = wanted;
        }
    }
    return true;
}

bool RgbaConverter::convert (const AVFrame& picture, std::span<std::uint8_t> out)
{
    if (picture.width <= 0 || picture.height <= 0)
        return false;
    const auto rowBytes = static_cast<std::size_t> (picture.width) * 4;
    if (out.size() != rowBytes * static_cast<std::size_t> (picture.height) || ! prepare (picture))
        return false;

    // Written from the last row up, so the first row in memory is the picture's bottom one.
    auto* lastRow = out.data() + rowBytes * static_cast<std::size_t> (picture.height - 1);
    // A 4 × 3 picture has rows of 16 bytes, so writing starts at byte 32 and goes on at 16 and 0.
    const int stride = -static_cast<int> (rowBytes);
    if (threadCount == 1 || picture.buf[0] == nullptr)
    {
        std::uint8_t* planes[4] = { lastRow, nullptr, nullptr, nullptr };
        const int strides[4] = { stride, 0, 0, 0 };
        return sws_scale (scaler.get(), picture.data, picture.linesize, 0, picture.height, planes, strides) == picture.height;
    }

    // Slices on swscale's threads go through its frame interface, which takes reference-counted
    // frames: the caller's buffer, lent for this picture.
    auto* into = target.get();
    av_frame_unref (into);
    // With a buffer already set, swscale writes into it instead of allocating its own; dropping
    // the reference afterwards ends in keepPixels, which frees nothing.
    into->buf[0] = av_buffer_create (out.data(), out.size(), keepPixels, nullptr, 0);
    if (into->buf[0] == nullptr)
        return false;
    into->width = picture.width;
    into->height = picture.height;
    into->format = AV_PIX_FMT_RGBA;
    into->data[0] = lastRow;
    into->linesize[0] = stride;
    const bool converted = sws_scale_frame (scaler.get(), into, &picture) >= 0;
    av_frame_unref (into);
    return converted;
}

} // namespace qv
