/*
 * Turns a size preset and an aspect ratio into pixels: the table rows give a short side and a
 * ratio, and the portrait flag decides which side is the width. The constructor and decoding both
 * go through size(), so the pixels match the two cases at that point. Later writes to the public
 * fields do not recompute them.
 */
#include "values/RenderSize.h"

namespace qv {

namespace {

const RenderSizePreset& presetRow (RenderSize::Size preset) noexcept
{
    for (const auto& row : renderSizePresets)
        if (row.size == preset)
            return row;
    // A number cast to the enum that matches no row ends here; indexing by case works because the
    // rows stand in case order.
    return renderSizePresets[static_cast<std::size_t> (RenderSize::Size::p1280x720)];
}

const AspectRatioCase& ratioRow (RenderSize::AspectRatio ratio) noexcept
{
    for (const auto& row : aspectRatioCases)
        if (row.ratio == ratio)
            return row;
    return aspectRatioCases[static_cast<std::size_t> (RenderSize::AspectRatio::r16x9)];
}

// shortSide x longRatio / shortRatio, rounded to the nearest even number (halves up).
int longSideFor (int shortSide, const AspectRatioCase& ratio) noexcept
{
    const int scaled = shortSide * ratio.longSide;
    // For 180 at 5:4, scaled is 900 and (900 + 4) / 8 = 113, so the odd exact side 225 becomes
    // 226.
    return 2 * ((scaled + ratio.shortSide) / (2 * ratio.shortSide));
}

} // namespace

RenderSize::PixelSize RenderSize::size (Size preset, AspectRatio ratio) noexcept
{
    const auto& ratioCase = ratioRow (ratio);
    const int shortSide = presetRow (preset).height;
    // A square skips the even rounding, which would turn 45 x 45 into 46 x 45.
    const int longSide = ratioCase.longSide == ratioCase.shortSide ? shortSide : longSideFor (shortSide, ratioCase);

    if (ratioCase.portrait)
        return { static_cast<double> (shortSide), static_cast<double> (longSide) };
    return { static_cast<double> (longSide), static_cast<double> (shortSide) };
}

RenderSize::RenderSize() noexcept : RenderSize (Size::p1280x720, AspectRatio::r16x9)
{
}

RenderSize::RenderSize (Size preset, AspectRatio ratio) noexcept : renderSize (preset), aspectRatio (ratio)
{
    const auto pixels = size (preset, ratio);
    width = pixels.width;
    height = pixels.height;
}

std::string_view label (RenderSize::Size preset)
{
    return presetRow (preset).label;
}

std::string_view label (RenderSize::AspectRatio ratio)
{
    return ratioRow (ratio).label;
}

} // namespace qv

void qv::JsonSchema<qv::RenderSize>::afterDecode (RenderSize& size, const Json&)
{
    size = RenderSize (size.renderSize, size.aspectRatio);
}
