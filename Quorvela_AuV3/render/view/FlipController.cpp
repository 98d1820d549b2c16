/*
 * Keeps two mirror flags and a split side and turns them into one scale-and-shift transform. The
 * button handlers change their field first and then call update, which works the transform out
 * afresh from all three fields, so nothing depends on the transform sent before. The delegate is
 * held weakly, and with none alive the result is dropped.
 */
#include "render/view/FlipController.h"

#include <array>
#include <utility>

namespace qv {

namespace {

struct SplitName
{
    FlipController::Split split;
    std::string_view raw;
};

constexpr std::array splitNames {
    SplitName { FlipController::Split::none, "none" },
    SplitName { FlipController::Split::left, "left" },
    SplitName { FlipController::Split::right, "right" },
};

} // namespace

std::optional<FlipController::Split> FlipController::splitFromRawValue (std::string_view raw)
{
    for (const auto& entry : splitNames)
        if (entry.raw == raw)
            return entry.split;
    return std::nullopt;
}

std::string_view FlipController::rawValue (Split split)
{
    for (const auto& entry : splitNames)
        if (entry.split == split)
            return entry.raw;
    // Reached only by a value outside the enum's three.
    return splitNames.front().raw;
}

void FlipController::toggleFlipH()
{
    horizontal = ! horizontal.get();
    update();
}

void FlipController::toggleFlipV()
{
    vertical = ! vertical.get();
    update();
}

void FlipController::splitLeft()
{
    splitState = Split::left;
    update();
}

void FlipController::splitRight()
{
    splitState = Split::right;
    update();
}

void FlipController::update()
{
    float horizontalScale = horizontal.get() ? -1.0f : 1.0f;
    const float verticalScale = vertical.get() ? -1.0f : 1.0f;
    float shift = 0.0f;
    switch (splitState.get())
    {
        case Split::left:
            // Multiplying keeps the mirror sign: flipped and split gives -2. Shifting first, x
            // from -1 to 0 becomes (-0.5 to 0.5) * 2, the full view.
            horizontalScale *= 2.0f;
            shift = 0.5f;
            break;
        case Split::right:
            horizontalScale *= 2.0f;
            shift = -0.5f;
            break;
        case Split::none:
            break;
    }

    if (const auto target = delegate.lock())
        target->updateFlip (horizontalScale, verticalScale, shift);
}

} // namespace qv
