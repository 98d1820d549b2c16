#pragma once

#include "values/RenderSize.h"

#include <algorithm>
#include <cmath>

namespace qv {

// The whole pixels a pass renders for a render size: its width and height rounded, at least 1
// (the buffer pool also holds them to its largest side). A plain value.
struct PixelExtent
{
    int width = 1;
    int height = 1;

    static PixelExtent of (const RenderSize& size) noexcept
    {
        return { side (size.width), side (size.height) };
    }

private:
    static int side (double length) noexcept
    {
        // Beyond the pool's largest side any size is as good as that side.
        constexpr double largest = 1 << 16;
        if (! std::isfinite (length))
            return 1;
        return static_cast<int> (std::lround (std::clamp (length, 1.0, largest)));
    }
};

} // namespace qv
