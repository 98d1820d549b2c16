#pragma once

#include "platform/media/ColourEncoding.h"
#include "platform/media/HapFrame.h"
#include "platform/media/MediaHandles.h"
#include "platform/media/VideoFrameEncoder.h"

#include <optional>

namespace qv {

// The forms a decoded picture can take on its way to the GPU.
enum class PictureForm
{
    rgba,        // 8-bit RGBA converted on the CPU, bottom row first
    yuvPlanes,   // the decoder's own Y'CbCr planes, top row first
    hapTextures  // a Hap frame's compressed textures, top row of blocks first
};

// Which forms a decoder may hand out besides RGBA, which it falls back to for everything else.
struct PictureForms
{
    bool yuvPlanes = false;
    bool hapTextures = false;
};

// How the planes of a Y'CbCr picture lie in memory.
struct YuvLayout
{
    int bits = 8;           // the depth of each sample's code
    int bytesPerSample = 1; // 1, or 2 for deeper samples (little-endian, the code in the low bits)
    int chromaShiftX = 0;   // log2 of the chroma planes' horizontal and vertical subsampling
    int chromaShiftY = 0;
    bool interleavedChroma = false; // plane 1 holds Cb, Cr pairs (NV12 and its kin)
    bool alpha = false;             // a last plane holds straight alpha at full size

    int planeCount() const noexcept { return (interleavedChroma ? 2 : 3) + (alpha ? 1 : 0); }
};

// The layout of a pixel format whose planes the GPU converts: planar or semi-planar Y'CbCr of
// 8 to 16 bits in native byte order, with or without alpha; none for every other format.
std::optional<YuvLayout> yuvLayoutOf (int pixelFormat) noexcept;

// The size of plane `plane` of a picture, in samples (an interleaved chroma plane counts pairs).
struct PlaneSize
{
    int width = 0;
    int height = 0;
};
PlaneSize planeSize (const YuvLayout& layout, int plane, int width, int height) noexcept;

// A picture in the decoder's own planes: a reference to its frame, which keeps the planes alive
// wherever the picture goes.
struct YuvPicture
{
    media::Frame frame { av_frame_alloc() };
    YuvLayout layout;
    ColourEncoding encoding;
};

// One decoded picture in one of the forms; the members of the other forms keep their storage
// for the next picture decoded into it.
struct VideoPicture
{
    PictureForm form = PictureForm::rgba;
    int width = 0;
    int height = 0;
    RgbaFrame rgba;
    YuvPicture yuv;
    HapPicture hap;

    // Lets go of the decoder's frame it may hold, keeping its own storage for reuse.
    void release() noexcept { av_frame_unref (yuv.frame.get()); }
};

} // namespace qv
