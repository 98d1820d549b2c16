#pragma once

extern "C" {
#include <libavutil/frame.h>
}

#include <array>

namespace qv {

// The luma and colour-difference weights a Y'CbCr picture was made with.
enum class ColourMatrix
{
    bt601,
    bt709,
    bt2020
};

// How a decoded picture's Y'CbCr samples map to RGB.
struct ColourEncoding
{
    ColourMatrix matrix = ColourMatrix::bt601;
    // Full range: codes 0 … 2^bits − 1; limited (studio) range: 16 … 235 for Y', 16 … 240 for Cb
    // and Cr at 8 bits, scaled up by 2^(bits − 8) for deeper samples.
    bool fullRange = false;
};

// What the frame says of itself; an unspecified matrix is BT.601 for standard-definition
// pictures and BT.709 above, and an unspecified range is limited (full for the JPEG formats).
ColourEncoding colourEncodingOf (const AVFrame& frame) noexcept;

// The affine map from normalised texture samples (code ÷ sampleMaximum for each of Y', Cb, Cr) to
// RGB 0 … 1: rgb = matrix × (y, cb, cr) + offset. matrix is column-major, as GL takes it.
struct YuvToRgb
{
    std::array<float, 9> matrix {};
    std::array<float, 3> offset {};
};

// bits: the depth of the samples' codes; sampleMaximum: the code a texture sample of 1.0 stands
// for (255 for 8-bit textures, 65535 for 16-bit ones).
YuvToRgb yuvToRgb (ColourEncoding encoding, int bits, double sampleMaximum) noexcept;

} // namespace qv
