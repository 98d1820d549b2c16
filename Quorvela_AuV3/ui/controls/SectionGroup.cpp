/*
 * Draws a titled box around one child component that it owns. The plain and the shaded
 * constructors differ only in the Style they pass on, and the layout follows from its inset and
 * the label font's height. heightForContent() and resized() must add up the same parts, or the
 * content is cut off or leaves a gap. The background and label are painted beneath the content,
 * the outline above it.
 */
#include "ui/controls/SectionGroup.h"

#include "ui/controls/LayoutConstants.h"
#include "ui/controls/Theme.h"

#include <cmath>

namespace qv {

namespace {

// A dark, mostly see-through material, as the shaded group shows it: at 0.9 of its own opacity.
const juce::Colour ultraThinMaterial = juce::Colour (0xff1c1c1e).withAlpha (0.55f * 0.9f);

} // namespace

SectionGroup::SectionGroup (std::string label, std::unique_ptr<juce::Component> content)
    : SectionGroup (Style { 10, Theme::named (NamedColour::bg) }, std::move (label), std::move (content))
{
}

// A null content is replaced by an empty component, so content() and resized() can dereference it
// without a check.
SectionGroup::SectionGroup (Style style, std::string label, std::unique_ptr<juce::Component> content)
    : groupStyle (style), labelText (std::move (label)),
      contentView (content != nullptr ? std::move (content) : std::make_unique<juce::Component>())
{
    // The rounded fill leaves the corners bare, so the parent has to be painted behind them.
    setOpaque (false);
    addAndMakeVisible (*contentView);
}

SectionGroupShaded::SectionGroupShaded (std::string label, std::unique_ptr<juce::Component> content)
    : SectionGroup (Style { 8, ultraThinMaterial }, std::move (label), std::move (content))
{
}

juce::Font SectionGroup::labelFont()
{
    return Theme::font (TextStyle::headline);
}

juce::Colour SectionGroup::outlineColour()
{
    // The secondary foreground at 0.3.
    return Theme::named (NamedColour::foreground).withAlpha (0.5f * 0.3f);
}

// With an inset of 10, a font height of 17.2 and a content of 100 this is 20 + 18 + 4 + 100 = 142.
int SectionGroup::heightForContent (int contentHeight) const
{
    return 2 * groupStyle.inset + static_cast<int> (std::ceil (labelFont().getHeight())) + spacing + contentHeight;
}

juce::Rectangle<int> SectionGroup::labelBounds() const
{
    return getLocalBounds().reduced (groupStyle.inset).withHeight (static_cast<int> (std::ceil (labelFont().getHeight())));
}

void SectionGroup::resized()
{
    auto area = getLocalBounds().reduced (groupStyle.inset);
    // In a box too short for the label this takes what is left, and the content gets an empty
    // area.
    area.removeFromTop (labelBounds().getHeight() + spacing);
    contentView->setBounds (area);
}

void SectionGroup::paint (juce::Graphics& g)
{
    g.setColour (groupStyle.background);
    g.fillPath (layout::roundedRectangle (getLocalBounds().toFloat(), cornerRadius));

    g.setColour (Theme::named (NamedColour::foreground));
    g.setFont (labelFont());
    g.drawText (juce::String::fromUTF8 (labelText.c_str()), labelBounds(), juce::Justification::centredLeft, true);
}

void SectionGroup::paintOverChildren (juce::Graphics& g)
{
    g.setColour (outlineColour());
    // Half a pixel of inset keeps the 1-wide stroke within the bounds, where its outer half would
    // otherwise be clipped.
    g.strokePath (layout::roundedRectangle (getLocalBounds().toFloat().reduced (0.5f), cornerRadius), juce::PathStrokeType (1.0f));
}

} // namespace qv
