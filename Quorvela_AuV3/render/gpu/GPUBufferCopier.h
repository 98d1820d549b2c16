#pragma once

#include "render/gpu/GPUBuffer.h"

namespace qv {

// A colour with straight alpha, each component 0…1.
struct RGBAColour
{
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 1.0f;
};

// Copies one GPU buffer into another and fills buffers with a colour, on the shared context.
// Used on the render thread.
class GPUBufferCopier
{
public:
    // The copier of the process, made on first use (and the shared context before it).
    // Thread-safe. Throws GLError when there is no context.
    static GPUBufferCopier& shared();

    GPUBufferCopier();

    GPUBufferCopier (const GPUBufferCopier&) = delete;
    GPUBufferCopier& operator= (const GPUBufferCopier&) = delete;

    // The whole source over the whole destination, scaled with linear filtering when their sizes
    // differ and converted when their formats do. Copying a buffer onto itself changes nothing.
    void copy (const GPUBuffer& source, GPUBuffer& destination) const;

    // Every pixel of the destination becomes the colour.
    void fill (GPUBuffer& destination, RGBAColour colour) const;
};

} // namespace qv
