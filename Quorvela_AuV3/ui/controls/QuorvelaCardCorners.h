#pragma once

#include "ui/controls/LayoutConstants.h"

#include <array>

namespace qv {

// Which corners of a card are rounded: a card on its own, the first, a middle or the last card
// of a strip. Large outer corners, tight corners where the cards of a strip meet.
enum class QuorvelaCardCorners
{
    full,
    start,
    mid,
    end
};

// The corner radii of a card shape and the leading and trailing insets of the card's inner fill;
// an inset of 1 leaves a one-point outline along that side.
struct QuorvelaCardCornersInfo
{
    QuorvelaCardCorners corners;
    layout::CornerRadii radii;
    float fillInsetLeading;
    float fillInsetTrailing;
};

inline constexpr float cardLargeRadius = 8.0f;
inline constexpr float cardSmallRadius = 2.0f;

inline constexpr std::array<QuorvelaCardCornersInfo, 4> quorvelaCardCornersTable { {
    { QuorvelaCardCorners::full,  { cardLargeRadius, cardLargeRadius, cardLargeRadius, cardLargeRadius }, 1.0f, 1.0f },
    { QuorvelaCardCorners::start, { cardLargeRadius, cardSmallRadius, cardSmallRadius, cardLargeRadius }, 1.0f, 0.0f },
    { QuorvelaCardCorners::mid,   { cardSmallRadius, cardSmallRadius, cardSmallRadius, cardSmallRadius }, 0.0f, 0.0f },
    { QuorvelaCardCorners::end,   { cardSmallRadius, cardLargeRadius, cardLargeRadius, cardSmallRadius }, 0.0f, 1.0f },
} };

constexpr const QuorvelaCardCornersInfo& cornersInfo (QuorvelaCardCorners corners) noexcept
{
    return quorvelaCardCornersTable[static_cast<std::size_t> (corners)];
}

// The card's outline shape for its corners, filling the bounds.
inline juce::Path quorvelaCardShape (QuorvelaCardCorners corners, juce::Rectangle<float> bounds)
{
    return layout::unevenRoundedRectangle (bounds, cornersInfo (corners).radii);
}

} // namespace qv
