#pragma once

#include "platform/coding/JsonCoder.h"

#include <memory>

namespace qv {

class FrameBuffer;
class RenderProject;

// A mask that a mixer applies to its upper frame before blending. The mask layer implements it;
// the mixer only renders it and writes it into its record. render runs on the render thread,
// the rest on the main thread.
class MixerMask
{
public:
    virtual ~MixerMask() = default;

    // The frame to blend in place of the upper one (the same buffer, a new one, or none), at the
    // mix's size in pixels.
    virtual std::shared_ptr<FrameBuffer> render (std::shared_ptr<FrameBuffer> upper, const RenderProject& project,
                                                 int width, int height) = 0;

    // The mask's record, as the mixer's "mask" key holds it.
    virtual Json encode() const = 0;

    // Turns a "mask" record into a mask; throws DecodingError for a record it cannot read.
    using Decoder = std::shared_ptr<MixerMask> (*) (const Json& record, const CodingPath& path);

    // The mask layer installs its decoder once, at start-up, before any project is read. Until
    // then a mixer keeps a "mask" record as it was read: such a mask passes the frame through
    // unchanged and writes the record back, so saving loses nothing. Any thread.
    static void installDecoder (Decoder decoder) noexcept;
    static Decoder installedDecoder() noexcept;

    // A mask from a record: through the installed decoder, else kept as it is. The record must be
    // an object.
    static std::shared_ptr<MixerMask> decode (const Json& record, const CodingPath& path);
};

} // namespace qv
