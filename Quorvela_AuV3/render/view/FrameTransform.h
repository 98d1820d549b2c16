#pragma once

namespace qv {

// How a frame is placed in its view: scales (-1 mirrors, 2 doubles) and a horizontal shift,
// applied in normalised device units after the frame is fitted to the view.
struct FrameTransform
{
    float scaleW = 1.0f;
    float scaleH = 1.0f;
    float translateX = 0.0f;

    bool operator== (const FrameTransform&) const = default;
};

} // namespace qv
