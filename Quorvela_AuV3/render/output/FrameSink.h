#pragma once

#include <cstdint>
#include <span>

namespace qv {

// One user of the composite's pixels: frame sharing, the recorder. The frame read-back asks each
// sink every frame whether it wants pixels and hands the same read-back to all that do. Both
// calls come on the render thread.
class FrameSink
{
public:
    virtual ~FrameSink() = default;

    // Asked every frame, so cheap. No read-back is made while no sink wants one.
    virtual bool wantsFrames() const = 0;

    // width × height RGBA pixels, the bottom row first; valid only during the call.
    virtual void takeFrame (int width, int height, std::span<const std::uint8_t> rgbaBottomFirst) = 0;

    // This tick's composite is not read back yet: the frame handed last stands for this tick too.
    virtual void repeatFrame() = 0;
};

} // namespace qv
