/*
 * Stacks a caption over one control and frames the pair while selected. The rectangles are worked
 * out on demand from the current bounds and the presence of a caption: the content area is
 * measured up from the foot and the caption takes what is left above it, so layout and painting
 * agree without stored positions. The width follows the content's width at construction.
 */
#include "ui/controls/ParameterWithLabel.h"

#include "ui/controls/AccentStyle.h"
#include "ui/controls/LayoutConstants.h"
#include "ui/controls/Theme.h"

#include <algorithm>

namespace qv {

ParameterWithLabel::ParameterWithLabel (std::optional<std::string> caption, bool isSelected,
                                        std::unique_ptr<juce::Component> content)
    : name (std::move (caption)), selected (isSelected), contentComponent (std::move (content))
{
    jassert (contentComponent != nullptr);
    addAndMakeVisible (*contentComponent);
    setSize (widthFor (contentComponent->getWidth()), cellHeight);
}

void ParameterWithLabel::setCaption (std::optional<std::string> newName)
{
    if (newName == name)
        return;
    name = std::move (newName);
    // The cell's size stays the same, so JUCE would not call this itself; gaining or losing a
    // caption moves the control.
    resized();
    repaint();
}

void ParameterWithLabel::setSelected (bool shouldBeSelected)
{
    if (shouldBeSelected == selected)
        return;
    selected = shouldBeSelected;
    repaint();
}

int ParameterWithLabel::widthFor (int contentWidth) noexcept
{
    // A content 60 wide gives 60 + 2 * 2 = 64; one 40 wide gives 44, raised to 48.
    return std::max (minimumWidth, contentWidth + 2 * horizontalPadding);
}

juce::Rectangle<int> ParameterWithLabel::contentBounds() const
{
    const auto inner = getLocalBounds().reduced (horizontalPadding, 0);
    // In a cell 64 high the control spans 16 to 48 without a caption, and 32 to 64 with one.
    if (! name.has_value())
        return inner.withSizeKeepingCentre (inner.getWidth(), contentHeight);
    // The stack of caption and control is as high as the cell; the control sits at its foot.
    return inner.withTop (inner.getBottom() - contentHeight);
}

juce::Rectangle<int> ParameterWithLabel::captionBounds() const
{
    if (! name.has_value())
        return {};
    const auto inner = getLocalBounds().reduced (horizontalPadding, 0);
    // With the control starting at 32, the caption ends at 28.
    return inner.withBottom (contentBounds().getY() - spacing);
}

void ParameterWithLabel::resized()
{
    contentComponent->setBounds (contentBounds());
}

void ParameterWithLabel::paint (juce::Graphics& g)
{
    // An empty caption draws nothing but still keeps its space, as the layout asks only whether
    // there is one.
    if (! name.has_value() || name->empty())
        return;

    const auto area = captionBounds().toFloat();
    const auto font = Theme::font (TextStyle::caption);
    const auto text = juce::String::fromUTF8 (name->c_str());
    g.setColour (Theme::named (NamedColour::foreground).withAlpha (0.5f));
    g.setFont (font);

    // A caption that fits stands centred on one line; a longer one wraps to two lines from the
    // leading edge, the second cut with an ellipsis. Either way it sits right above the control.
    juce::GlyphArrangement glyphs;
    if (font.getStringWidthFloat (text) <= area.getWidth())
        glyphs.addFittedText (font, text, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                              juce::Justification::centredBottom, 1, 1.0f);
    else
        glyphs.addFittedText (font, text, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                              juce::Justification::bottomLeft, 2, 1.0f);
    glyphs.draw (g);
}

void ParameterWithLabel::paintOverChildren (juce::Graphics& g)
{
    if (! selected)
        return;
    g.setColour (AccentStyle::of (*this));
    // Moved inward by half the line's width, so the whole stroke stays within the cell.
    g.strokePath (layout::roundedRectangle (getLocalBounds().toFloat().reduced (outlineWidth * 0.5f), outlineRadius),
                  juce::PathStrokeType (outlineWidth));
}

} // namespace qv
