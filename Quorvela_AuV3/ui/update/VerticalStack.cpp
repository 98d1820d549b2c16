/*
 * Arranges components in a column: the constructor notes which ones came without a width,
 * setWidthAndFit sums the heights, and resized places them.
 */
#include "ui/update/VerticalStack.h"

namespace qv {

VerticalStack::VerticalStack (std::vector<std::unique_ptr<juce::Component>> items, int spacing, bool centred)
    : stacked (std::move (items)), gap (spacing), centre (centred)
{
    std::erase (stacked, nullptr);
    for (auto& each : stacked)
    {
        // Read now because resized later gives these items a width; the indices match stacked only
        // because the nulls are already gone.
        fullWidth.push_back (each->getWidth() == 0);
        addAndMakeVisible (*each);
    }
}

void VerticalStack::setWidthAndFit (int width)
{
    // Gaps go between items only: three of height 20 with a gap of 8 need 76.
    int height = 0;
    for (std::size_t i = 0; i < stacked.size(); ++i)
        height += stacked[i]->getHeight() + (i > 0 ? gap : 0);
    setSize (width, height);
}

void VerticalStack::resized()
{
    int y = 0;
    for (std::size_t i = 0; i < stacked.size(); ++i)
    {
        auto& each = *stacked[i];
        const auto width = fullWidth[i] ? getWidth() : std::min (each.getWidth(), getWidth());
        const auto x = centre ? (getWidth() - width) / 2 : 0;
        each.setBounds (x, y, width, each.getHeight());
        y += each.getHeight() + gap;
    }
}

} // namespace qv
