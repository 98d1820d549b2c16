#pragma once

#include "platform/gl/GLObjects.h"
#include "platform/media/VideoPicture.h"

#include <array>
#include <cstddef>

namespace qv {

// Where a player's pictures become RGBA.
enum class PictureConversion
{
    // On the GPU where the driver renders in hardware; on the worker (swscale, the decoder's own
    // decode of Hap blocks) with a software rasteriser, whose shading runs on the same CPU cores
    // as the decoder and costs more there than the worker's conversion, even for Hap's
    // compressed textures, which such a driver takes but decompresses texel by texel as it
    // samples them.
    automatic,
    gpu, // always the GPU pass, for every picture it takes
    cpu  // always the worker
};

// The GL programs that turn uploaded planes and textures into RGBA, one per kind of picture.
enum class ConversionProgram
{
    yuvPlanar,
    yuvPlanarAlpha,
    yuvInterleaved,
    yuvInterleavedAlpha,
    hapRGB,
    hapRGBA,
    hapScaledYCoCg,
    hapScaledYCoCgAlpha,
    hapAlphaOnly
};

inline constexpr std::size_t conversionProgramCount = 9;

// One built program with the places of its uniforms. Texture units 0 … 3 feed "plane0" …
// "plane3".
struct ConversionPass
{
    GLProgram program;
    GLint pictureScale = -1; // vec2: the picture's share of its textures
    GLint yuvToRgb = -1;     // mat3
    GLint rgbOffset = -1;    // vec3
    GLint alphaScale = -1;   // float: alpha code maximum ÷ the texture's sample maximum, inverted
};

// The conversion programs of the process's one GL context, each built on first use. Render
// thread.
class ConversionPrograms
{
public:
    static ConversionPrograms& shared();

    // Throws GLError when the driver refuses to build it.
    ConversionPass& get (ConversionProgram which);

private:
    std::array<ConversionPass, conversionProgramCount> passes;
};

// What a player asks its worker to hand over besides RGBA, given the conversion it is set to and
// what this process's GL driver takes (Hap textures need S3TC). The environment variable
// QV_VIDEO_CONVERSION ("gpu" or "cpu") overrides the automatic choice. Render thread, context
// current.
PictureForms formsTaken (PictureConversion conversion);

} // namespace qv
