/*
 * Shows the icon set twice, as labelled tiles at size 24 and as one dense grid at 12. Both
 * components set their own size when constructed, which GalleryFlow then uses for layout. One more
 * tile asks for a name meant to be unknown.
 */
#include "GalleryFlow.h"
#include "GallerySections.h"

#include "ui/controls/Icons.h"
#include "ui/controls/Theme.h"

#include <memory>
#include <string>

namespace qv::gallery {
namespace {

// One icon at a size with its symbol name beneath, white on the dark background.
class IconTile : public juce::Component
{
public:
    IconTile (std::string_view symbolName, int iconSize) : name (symbolName), size (iconSize)
    {
        // The 32 below the icon hold the label: at size 24 the tile is 56 tall and the text starts
        // at 28, leaving 28 for up to two lines.
        setSize (170, size + 32);
    }

    void paint (juce::Graphics& g) override
    {
        const auto iconArea = juce::Rectangle<float> (0.0f, 0.0f, static_cast<float> (getWidth()), static_cast<float> (size))
                                  .withSizeKeepingCentre (static_cast<float> (size), static_cast<float> (size));
        Icons::draw (g, name, iconArea, juce::Colours::white);
        g.setColour (juce::Colours::white);
        g.setFont (Theme::font (TextStyle::caption));
        g.drawFittedText (juce::String (name.data(), name.size()), getLocalBounds().withTop (size + 4), juce::Justification::centredTop, 2, 1.0f);
    }

private:
    // Just a view of the characters, which must therefore outlive the tile.
    std::string_view name;
    int size;
};

// Every icon at the size the buttons draw their symbols, side by side, in rows.
class IconRow : public juce::Component
{
public:
    static constexpr int iconSize = 12;
    static constexpr int pitch = 24;
    static constexpr int perRow = 50;

    IconRow()
    {
        const auto count = static_cast<int> (Icons::names().size());
        // Rounds the row count up, so a partly filled row gets its full height: 120 icons make 3
        // rows, 72 tall.
        setSize (perRow * pitch, ((count + perRow - 1) / perRow) * pitch);
    }

    void paint (juce::Graphics& g) override
    {
        int i = 0;
        for (const auto name : Icons::names())
        {
            // Icon 53 falls in column 3 of row 1, so its cell starts at (72, 24).
            const auto cell = juce::Rectangle<int> ((i % perRow) * pitch, (i / perRow) * pitch, pitch, pitch).toFloat();
            Icons::draw (g, name, cell.withSizeKeepingCentre (iconSize, iconSize), juce::Colours::white);
            ++i;
        }
    }
};

class IconsFlow : public GalleryFlow
{
public:
    IconsFlow()
    {
        for (const auto name : Icons::names())
            add ("", std::make_unique<IconTile> (name, 24));
        add ("unknown name", std::make_unique<IconTile> ("no.such.symbol", 24));
        add ("every icon at 12 points", std::make_unique<IconRow>());
    }
};

} // namespace

std::vector<GallerySection> iconSections()
{
    return { GallerySection { "Icons", [] { return std::make_unique<IconsFlow>(); } } };
}

} // namespace qv::gallery
