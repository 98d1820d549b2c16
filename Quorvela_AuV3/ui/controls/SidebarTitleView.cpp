/*
 * Draws a bold heading beside a close button held at the right edge and centred vertically.
 * resized gives the button its ideal size, and paint takes that width plus a gap of 8 off the text
 * area, so a long title ends in an ellipsis before the button.
 */
#include "ui/controls/SidebarTitleView.h"

#include "ui/controls/OptionalColorModifier.h"
#include "ui/controls/Theme.h"

#include <cmath>

namespace qv {
namespace {

juce::Font titleFont() { return Theme::font (TextStyle::title2, true); }

} // namespace

SidebarTitleView::SidebarTitleView (std::string title, std::function<void()> onClose)
    : heading (std::move (title)), close ("xmark", ButtonIconStyle {}, std::move (onClose))
{
    addAndMakeVisible (close);
    setSize (200, getIdealHeight());
}

int SidebarTitleView::getIdealHeight() const
{
    // The taller of text and button decides, so neither is cut off.
    return std::max (static_cast<int> (std::ceil (titleFont().getHeight())), close.getIdealHeight());
}

void SidebarTitleView::paint (juce::Graphics& g)
{
    auto area = getLocalBounds();
    area.removeFromRight (close.getWidth() + 8);
    g.setColour (inheritedForeground (*this));
    g.setFont (titleFont());
    g.drawText (juce::String::fromUTF8 (heading.c_str()), area, juce::Justification::centredLeft, true);
}

void SidebarTitleView::resized()
{
    close.setSize (close.getIdealWidth(), close.getIdealHeight());
    close.setTopRightPosition (getWidth(), (getHeight() - close.getHeight()) / 2);
}

} // namespace qv
