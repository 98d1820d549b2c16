/*
 * Wraps captioned controls into rows. layoutAt derives one cell per entry from the control's
 * current size, and heightFor, resized and paint each recompute it for a width, so the height,
 * positions and captions agree without a stored layout. Controls are moved here but not resized.
 */
#include "GalleryFlow.h"

#include "ui/controls/Theme.h"

#include <algorithm>

namespace qv::gallery {

std::vector<juce::Rectangle<int>> GalleryFlow::layoutAt (int width) const
{
    std::vector<juce::Rectangle<int>> cells;
    int x = gap;
    int y = gap;
    int rowHeight = 0;
    for (const auto& entry : entries)
    {
        const auto w = entry.control->getWidth();
        const auto h = entry.control->getHeight() + captionHeight;
        // The x > gap test keeps a control wider than the flow from leaving an empty row above
        // itself.
        if (x > gap && x + w > width - gap)
        {
            x = gap;
            y += rowHeight + gap;
            rowHeight = 0;
        }
        cells.emplace_back (x, y, w, h);
        // Advances by at least 60, the least width paint gives a caption: a control 12 wide moves
        // x by 76.
        x += std::max (w, 60) + gap;
        rowHeight = std::max (rowHeight, h);
    }
    return cells;
}

int GalleryFlow::heightFor (int width) const
{
    int bottom = 0;
    for (const auto& cell : layoutAt (width))
        bottom = std::max (bottom, cell.getBottom());
    return bottom + gap;
}

void GalleryFlow::resized()
{
    const auto cells = layoutAt (getWidth());
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i].control->setTopLeftPosition (cells[i].getPosition());
}

void GalleryFlow::paint (juce::Graphics& g)
{
    const auto cells = layoutAt (getWidth());
    g.setFont (Theme::font (TextStyle::caption));
    g.setColour (Theme::named (NamedColour::foregroundDark));
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const auto& cell = cells[i];
        const auto captionArea = cell.withTop (cell.getBottom() - captionHeight + 2).withWidth (std::max (cell.getWidth(), 60));
        g.drawText (juce::String::fromUTF8 (entries[i].caption.c_str()), captionArea, juce::Justification::topLeft, true);
    }
}

} // namespace qv::gallery
