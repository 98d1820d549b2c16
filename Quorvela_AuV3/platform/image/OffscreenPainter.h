#pragma once

#include "platform/image/ImageDecoder.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace qv {

// A point of a painted outline, in pixels from the top-left corner, y downwards.
struct PaintPoint
{
    double x = 0.0;
    double y = 0.0;

    bool operator== (const PaintPoint&) const = default;
};

// One closed outline made of straight pieces; curves are flattened before they get here.
using PaintOutline = std::vector<PaintPoint>;

// Draws the pictures that generated sources show (a line of text, filled outlines) into RGBA
// images on the CPU. The engine holds no drawing library of its own: the program installs the
// painter once at start-up (JUCE's graphics behind it), and until then nothing is drawn. A painter
// is called from one thread at a time (the main thread).
class OffscreenPainter
{
public:
    virtual ~OffscreenPainter() = default;

    // The text on one line, white on transparent, in the named font (the default sans-serif when
    // the machine has no such font), as large as fits in the frame less a margin of 40 pixels on
    // each edge, up to a size of 1000 and down to 0.5 % of it, centred; what does not fit even then
    // is cut short with an ellipsis. None when nothing can be drawn at that size.
    virtual std::optional<DecodedImage> drawTextLine (std::string_view text, std::string_view fontName, int width,
                                                      int height) = 0;

    // The outlines filled white over black (black over white when inverted) with the non-zero
    // winding rule and smoothed edges. None when nothing can be drawn at that size.
    virtual std::optional<DecodedImage> fillOutlines (const std::vector<PaintOutline>& outlines, int width, int height,
                                                      bool inverted) = 0;

    // The margin and the largest and smallest type sizes of drawTextLine.
    static constexpr double textMargin = 40.0;
    static constexpr double largestTextSize = 1000.0;
    static constexpr double smallestTextScale = 0.005;

    // The type size at which a line whose width at largestTextSize is lineWidth (and whose height
    // is lineHeight) fits into a frame of width × height less the margins, within the two bounds.
    static double fittedTextSize (double lineWidth, double lineHeight, double width, double height) noexcept;

    // Sets (or, with null, removes) the painter of the process. Any thread.
    static void install (std::shared_ptr<OffscreenPainter> painter);
    // The painter of the process, or null before one is installed.
    static std::shared_ptr<OffscreenPainter> installed();
};

} // namespace qv
