/*
 * Draws a one-line title, measuring it with the same font for its ideal width, its shortening and
 * its painting, so the three agree. The text is cut afresh at each paint and the stored title
 * stays whole.
 */
#include "ui/controls/QuorvelaTopBarTitle.h"

#include "ui/controls/ForegroundStyle.h"
#include "ui/controls/Theme.h"

#include <algorithm>
#include <cmath>

namespace qv {

QuorvelaTopBarTitle::QuorvelaTopBarTitle (std::string text, bool isFolded) : title (std::move (text)), folded (isFolded)
{
    // Clicks fall through to whatever lies behind the title.
    setInterceptsMouseClicks (false, false);
    // Rounded up, since a width cut to whole units could fall just short of the text and bring in
    // the ellipsis.
    setSize (static_cast<int> (std::ceil (idealWidth())), 24);
}

void QuorvelaTopBarTitle::setText (std::string newText)
{
    title = std::move (newText);
    repaint();
}

void QuorvelaTopBarTitle::setFolded (bool isFolded)
{
    folded = isFolded;
    repaint();
}

juce::Font QuorvelaTopBarTitle::font()
{
    return Theme::font (TextStyle::subheadline, true);
}

float QuorvelaTopBarTitle::idealWidth() const
{
    if (folded)
        return 0.0f;
    return std::min (maxWidth, font().getStringWidthFloat (juce::String::fromUTF8 (title.c_str())));
}

juce::String QuorvelaTopBarTitle::displayedText (float width) const
{
    const auto f = font();
    const auto whole = juce::String::fromUTF8 (title.c_str());
    if (f.getStringWidthFloat (whole) <= width)
        return whole;

    // The longest start of the text that still fits with the ellipsis after it.
    const juce::String ellipsis = juce::String::charToString (0x2026);
    // Trailing spaces are dropped before measuring, so a cut after "Low " gives "Low" and the
    // ellipsis. If no character fits, the ellipsis stands alone.
    auto kept = whole;
    while (kept.isNotEmpty() && f.getStringWidthFloat (kept.trimEnd() + ellipsis) > width)
        kept = kept.dropLastCharacters (1);
    return kept.trimEnd() + ellipsis;
}

void QuorvelaTopBarTitle::paint (juce::Graphics& g)
{
    if (folded)
        return;
    // In a component 200 wide the box is 100 wide and starts at 50.
    const auto width = std::min (maxWidth, static_cast<float> (getWidth()));
    const auto box = getLocalBounds().toFloat().withSizeKeepingCentre (width, static_cast<float> (getHeight()));
    g.setFont (font());
    g.setColour (ForegroundStyle::of (*this, juce::Colours::white));
    g.drawText (displayedText (width), box, juce::Justification::centred, false);
}

} // namespace qv
