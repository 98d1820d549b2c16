/*
 * Computes the type size for a line of text and keeps the process-wide painter in one atomic
 * shared pointer, so a caller of installed() keeps its painter alive even if another replaces it.
 */
#include "platform/image/OffscreenPainter.h"

#include <algorithm>
#include <atomic>

namespace qv {

namespace {

std::atomic<std::shared_ptr<OffscreenPainter>>& processPainter()
{
    static std::atomic<std::shared_ptr<OffscreenPainter>> painter;
    return painter;
}

} // namespace

// The tighter direction decides: a 3680 x 1160 line in a 1920 x 1080 frame gives min(1840/3680,
// 1000/1160) = 0.5, so size 500.
double OffscreenPainter::fittedTextSize (double lineWidth, double lineHeight, double width, double height) noexcept
{
    const double roomX = std::max (0.0, width - 2.0 * textMargin);
    const double roomY = std::max (0.0, height - 2.0 * textMargin);
    double scale = 1.0;
    if (lineWidth > 0.0)
        scale = std::min (scale, roomX / lineWidth);
    if (lineHeight > 0.0)
        scale = std::min (scale, roomY / lineHeight);
    return largestTextSize * std::max (scale, smallestTextScale);
}

void OffscreenPainter::install (std::shared_ptr<OffscreenPainter> painter)
{
    processPainter().store (std::move (painter), std::memory_order_release);
}

std::shared_ptr<OffscreenPainter> OffscreenPainter::installed()
{
    return processPainter().load (std::memory_order_acquire);
}

} // namespace qv
