#pragma once

#include "platform/gl/GLObjects.h"
#include "platform/media/VideoPicture.h"

#include <array>
#include <memory>

namespace qv {

class GPUBuffer;
class GPUBufferPool;

// What the last upload cost the render thread, in milliseconds of its own CPU time: handing the
// pixels to GL, and issuing the conversion pass (zero for RGBA pictures, which need none).
struct UploadTimings
{
    double uploadMilliseconds = 0;
    double conversionMilliseconds = 0;
};

// Turns decoded pictures into pooled RGBA buffers (bottom row first) on the render thread: RGBA
// ones by a plain upload; Y'CbCr planes as single- and two-channel textures, and Hap frames as
// compressed textures, each converted by one GL pass into the buffer. The textures it uploads
// into are its own, in a ring of a few sets, so a set is not written while a pass still reads it.
// Owned and used by the render thread.
class PictureUploader
{
public:
    PictureUploader() = default;
    PictureUploader (const PictureUploader&) = delete;
    PictureUploader& operator= (const PictureUploader&) = delete;

    // A buffer of the pool holding the picture. Throws GLError when the driver fails, and
    // std::invalid_argument for a picture whose planes do not fit its size.
    std::shared_ptr<GPUBuffer> upload (const VideoPicture& picture, GPUBufferPool& pool);

    const UploadTimings& lastTimings() const noexcept { return timings; }

private:
    // One texture the uploader writes into, remade when its size or format changes.
    struct PlaneTexture
    {
        GLTexture texture;
        GLenum internalFormat = 0;
        int width = 0;
        int height = 0;
    };
    using TextureSet = std::array<PlaneTexture, 4>;
    static constexpr std::size_t setCount = 3;

    void uploadPlanes (const YuvPicture& yuv, int width, int height, TextureSet& set);
    void uploadHap (const HapPicture& hap, int width, int height, TextureSet& set);
    std::shared_ptr<GPUBuffer> convert (const VideoPicture& picture, GPUBufferPool& pool, TextureSet& set);

    std::array<TextureSet, setCount> sets;
    std::size_t nextSet = 0;
    UploadTimings timings;
};

} // namespace qv
