/*
 * Puts decoded video pictures into pooled RGBA buffers and measures what that costs the calling
 * thread. RGBA pictures are copied straight into a buffer. Others first go into one of three
 * texture sets used in turn, and a full-screen pass then converts them with the program that fits
 * their format. Sizes are checked before pixels are handed to GL, because GL reads from raw
 * pointers. The conversion relies on the upload having filled the same set, and leaves the texture
 * units and framebuffer unbound.
 */
#include "sources/video/PictureUploader.h"

#include "platform/gl/GLError.h"
#include "render/gpu/FullScreenPass.h"
#include "render/gpu/GPUBuffer.h"
#include "render/gpu/GPUBufferPool.h"
#include "sources/video/PictureConversion.h"

#include <cmath>
#include <ctime>
#include <stdexcept>
#include <string>

namespace qv {

namespace {

// Counts only the CPU time of the calling thread, so time spent blocked or descheduled is left
// out. 2 s and 500,000 ns give 2000.5 ms.
double threadMilliseconds() noexcept
{
    timespec now {};
    ::clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) * 1e3 + static_cast<double> (now.tv_nsec) * 1e-6;
}

struct TexelFormat
{
    GLenum internalFormat;
    GLenum format;
    GLenum type;
};

// Samples wider than one byte go into 16-bit normalised textures, whatever their real depth. A
// 10-bit sample therefore reads as at most 1023 / 65535, and convert scales it back up.
TexelFormat planeFormat (const YuvLayout& layout, bool pairs) noexcept
{
    if (layout.bytesPerSample == 1)
        return pairs ? TexelFormat { GL_RG8, GL_RG, GL_UNSIGNED_BYTE } : TexelFormat { GL_R8, GL_RED, GL_UNSIGNED_BYTE };
    return pairs ? TexelFormat { GL_RG16, GL_RG, GL_UNSIGNED_SHORT } : TexelFormat { GL_R16, GL_RED, GL_UNSIGNED_SHORT };
}

// Scaled YCoCg shares DXT5 with RGBA because only the meaning of the channels differs, which the
// shader sorts out.
GLenum compressedFormat (HapTextureFormat format) noexcept
{
    switch (format)
    {
        case HapTextureFormat::rgbDXT1: return GL_COMPRESSED_RGB_S3TC_DXT1_EXT;
        case HapTextureFormat::rgbaDXT5:
        case HapTextureFormat::scaledYCoCgDXT5: return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
        case HapTextureFormat::alphaRGTC1: break;
    }
    return GL_COMPRESSED_RED_RGTC1;
}

// Binds the texture, remade with fresh storage when its size or format differs from what it has.
// Filtering: `linear` for planes sampled between their texels (subsampled chroma).
bool bindSized (GLenum unit, GLenum internalFormat, int width, int height, bool linear, auto& plane)
{
    glActiveTexture (unit);
    // The result tells the caller whether the texture is new: it then has no storage yet, and the
    // caller must define the image instead of updating part of it.
    const bool remade = ! plane.texture || plane.internalFormat != internalFormat || plane.width != width || plane.height != height;
    if (remade)
    {
        plane.texture = GLTexture::create();
        plane.internalFormat = internalFormat;
        plane.width = width;
        plane.height = height;
    }
    glBindTexture (GL_TEXTURE_2D, plane.texture.get());
    if (remade)
    {
        const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Only level 0 is ever given storage, so sampling must stop there.
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    return remade;
}

ConversionProgram programFor (const VideoPicture& picture) noexcept
{
    if (picture.form == PictureForm::yuvPlanes)
    {
        const auto& layout = picture.yuv.layout;
        if (layout.interleavedChroma)
            return layout.alpha ? ConversionProgram::yuvInterleavedAlpha : ConversionProgram::yuvInterleaved;
        return layout.alpha ? ConversionProgram::yuvPlanarAlpha : ConversionProgram::yuvPlanar;
    }
    // uploadHap has already thrown for a picture without textures, so front() has one to read.
    const auto& images = picture.hap.images();
    switch (images.front().format)
    {
        case HapTextureFormat::rgbDXT1: return ConversionProgram::hapRGB;
        case HapTextureFormat::rgbaDXT5: return ConversionProgram::hapRGBA;
        case HapTextureFormat::alphaRGTC1: return ConversionProgram::hapAlphaOnly;
        case HapTextureFormat::scaledYCoCgDXT5: break;
    }
    // A second texture beside scaled YCoCg carries the alpha, which the shader reads from plane1.
    return images.size() > 1 ? ConversionProgram::hapScaledYCoCgAlpha : ConversionProgram::hapScaledYCoCg;
}

} // namespace

std::shared_ptr<GPUBuffer> PictureUploader::upload (const VideoPicture& picture, GPUBufferPool& pool)
{
    // Cleared first, so an RGBA picture reports no conversion time and an upload that throws
    // leaves both at zero.
    timings = {};
    if (picture.form == PictureForm::rgba)
    {
        const auto started = threadMilliseconds();
        auto buffer = pool.allocate (picture.rgba.width, picture.rgba.height, PixelFormat::rgba8);
        buffer->upload (picture.rgba.bytes);
        timings.uploadMilliseconds = threadMilliseconds() - started;
        return buffer;
    }

    // Pictures that need converting take sets 0, 1, 2, 0 and so on. The turn passes on before the
    // upload, so one that throws still uses up its set.
    auto& set = sets[nextSet];
    nextSet = (nextSet + 1) % setCount;
    const auto started = threadMilliseconds();
    // Errors left by earlier GL work are dropped here, so the check after the upload does not
    // blame them on this picture.
    clearGLErrors();
    if (picture.form == PictureForm::yuvPlanes)
        uploadPlanes (picture.yuv, picture.width, picture.height, set);
    else
        uploadHap (picture.hap, picture.width, picture.height, set);
    throwIfGLError ("Uploading a video picture");
    const auto uploaded = threadMilliseconds();
    auto buffer = convert (picture, pool, set);
    timings.uploadMilliseconds = uploaded - started;
    timings.conversionMilliseconds = threadMilliseconds() - uploaded;
    return buffer;
}

void PictureUploader::uploadPlanes (const YuvPicture& yuv, int width, int height, TextureSet& set)
{
    const auto& layout = yuv.layout;
    const AVFrame& frame = *yuv.frame;
    // The plane sizes below are worked out from the picture's size, so a smaller frame would be
    // read past its end.
    if (frame.width != width || frame.height != height)
        throw std::invalid_argument ("A video picture's planes are " + std::to_string (frame.width) + "x"
                                     + std::to_string (frame.height) + ", not its size");
    // Rows are then taken at their exact byte length. At GL's default alignment of 4, a stride of
    // 962 bytes would be read as 964 and each row would slip further.
    glPixelStorei (GL_UNPACK_ALIGNMENT, 1);
    for (int plane = 0; plane < layout.planeCount(); ++plane)
    {
        const bool pairs = plane == 1 && layout.interleavedChroma;
        const auto size = planeSize (layout, plane, width, height);
        const auto texel = planeFormat (layout, pairs);
        const int texelBytes = layout.bytesPerSample * (pairs ? 2 : 1);
        const int stride = frame.linesize[plane];
        // A plane 1920 texels wide with two-byte samples needs a stride of at least 3840. The test
        // also turns away the negative strides FFmpeg uses for frames stored upside down.
        if (frame.data[plane] == nullptr || stride < size.width * texelBytes)
            throw std::invalid_argument ("A video picture lacks plane " + std::to_string (plane));

        const bool subsampled = size.width != width || size.height != height;
        const auto unit = static_cast<GLenum> (GL_TEXTURE0 + plane);
        // The null pointer only reserves storage; the pixels follow below for new and reused
        // textures alike.
        if (bindSized (unit, texel.internalFormat, size.width, size.height, subsampled, set[static_cast<std::size_t> (plane)]))
            glTexImage2D (GL_TEXTURE_2D, 0, static_cast<GLint> (texel.internalFormat), size.width, size.height, 0,
                          texel.format, texel.type, nullptr);
        if (stride % texelBytes == 0)
        {
            // GL counts the row length in texels, not bytes: a stride of 3904 with two-byte texels
            // becomes 1952, and the padding after each row is skipped.
            glPixelStorei (GL_UNPACK_ROW_LENGTH, stride / texelBytes);
            glTexSubImage2D (GL_TEXTURE_2D, 0, 0, 0, size.width, size.height, texel.format, texel.type, frame.data[plane]);
        }
        else
        {
            // Rows that do not start on a whole texel go up one at a time.
            glPixelStorei (GL_UNPACK_ROW_LENGTH, 0);
            for (int row = 0; row < size.height; ++row)
                glTexSubImage2D (GL_TEXTURE_2D, 0, 0, row, size.width, 1, texel.format, texel.type,
                                 frame.data[plane] + static_cast<std::ptrdiff_t> (row) * stride);
        }
    }
    // Both settings belong to the context, so they go back to GL's defaults before other code
    // uploads.
    glPixelStorei (GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei (GL_UNPACK_ALIGNMENT, 4);
}

void PictureUploader::uploadHap (const HapPicture& hap, int width, int height, TextureSet& set)
{
    // Block compression works on 4x4 texels, so both sides round up: 1918x1078 becomes 1920x1080,
    // which is 480 x 270 = 129,600 blocks.
    const int paddedWidth = (width + 3) / 4 * 4;
    const int paddedHeight = (height + 3) / 4 * 4;
    const auto blocks = static_cast<std::size_t> (paddedWidth / 4) * static_cast<std::size_t> (paddedHeight / 4);
    const auto images = hap.images();
    if (images.empty())
        throw std::invalid_argument ("A Hap picture holds no texture");
    for (std::size_t i = 0; i < images.size(); ++i)
    {
        const auto& texture = images[i];
        // The size must match exactly, since GL is told this byte count along with the padded
        // dimensions and rejects a pair that disagrees.
        if (texture.blocks.size() != blocks * hapBlockBytes (texture.format))
            throw std::invalid_argument ("A Hap texture of " + std::to_string (texture.blocks.size())
                                         + " bytes does not fit its picture");
        const auto format = compressedFormat (texture.format);
        const auto unit = static_cast<GLenum> (GL_TEXTURE0 + i);
        const auto size = static_cast<GLsizei> (texture.blocks.size());
        if (bindSized (unit, format, paddedWidth, paddedHeight, false, set[i]))
            glCompressedTexImage2D (GL_TEXTURE_2D, 0, format, paddedWidth, paddedHeight, 0, size, texture.blocks.data());
        else
            glCompressedTexSubImage2D (GL_TEXTURE_2D, 0, 0, 0, paddedWidth, paddedHeight, format, size, texture.blocks.data());
    }
}

std::shared_ptr<GPUBuffer> PictureUploader::convert (const VideoPicture& picture, GPUBufferPool& pool, TextureSet& set)
{
    // The program comes first, so a failed build throws before a buffer is taken from the pool.
    auto& pass = ConversionPrograms::shared().get (programFor (picture));
    auto buffer = pool.allocate (picture.width, picture.height, PixelFormat::rgba8);

    // Making the buffer may have bound a texture of its own to the active unit.
    const auto planes = picture.form == PictureForm::yuvPlanes ? static_cast<std::size_t> (picture.yuv.layout.planeCount())
                                                               : picture.hap.count;
    for (std::size_t unit = 0; unit < planes; ++unit)
    {
        glActiveTexture (static_cast<GLenum> (GL_TEXTURE0 + unit));
        glBindTexture (GL_TEXTURE_2D, set[unit].texture.get());
    }

    clearGLErrors();
    buffer->bindForDrawing();
    // The pass must overwrite every pixel, and state left by earlier drawing, such as blending or
    // a scissor box, would mix in old contents or cut the picture.
    glDisable (GL_BLEND);
    glDisable (GL_DEPTH_TEST);
    glDisable (GL_CULL_FACE);
    glDisable (GL_SCISSOR_TEST);
    glColorMask (GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram (pass.program.get());
    if (picture.form == PictureForm::yuvPlanes)
    {
        const auto& layout = picture.yuv.layout;
        const double sampleMaximum = layout.bytesPerSample == 1 ? 255.0 : 65535.0;
        const auto map = yuvToRgb (picture.yuv.encoding, layout.bits, sampleMaximum);
        // GL_FALSE means the matrix is handed over column by column, so map.matrix has to be in
        // that order.
        glUniformMatrix3fv (pass.yuvToRgb, 1, GL_FALSE, map.matrix.data());
        glUniform3fv (pass.rgbOffset, 1, map.offset.data());
        // Brings full alpha back to 1: at 10 bits the factor is 65535 / 1023, about 64.06, and at
        // 8 bits in single bytes it is 1. Programs without alpha ignore it.
        glUniform1f (pass.alphaScale, static_cast<float> (sampleMaximum / (std::ldexp (1.0, layout.bits) - 1.0)));
        glUniform2f (pass.pictureScale, 1.0f, 1.0f);
    }
    else
    {
        // The texture holds whole blocks: the picture is its top left part.
        glUniform2f (pass.pictureScale, static_cast<float> (picture.width) / static_cast<float> (set[0].width),
                     static_cast<float> (picture.height) / static_cast<float> (set[0].height));
    }
    FullScreenPass::shared().draw();
    glUseProgram (0);
    glBindFramebuffer (GL_FRAMEBUFFER, 0);
    // Counting down leaves unit 0 active, as GL starts out.
    for (int unit = 3; unit >= 0; --unit)
    {
        glActiveTexture (static_cast<GLenum> (GL_TEXTURE0 + unit));
        glBindTexture (GL_TEXTURE_2D, 0);
    }
    // Checked after the unbinding, so a throw here does not leave the program, framebuffer or
    // textures bound.
    throwIfGLError ("Converting a video picture");
    return buffer;
}

} // namespace qv
