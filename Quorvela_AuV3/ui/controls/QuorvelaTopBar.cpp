/*
 * Draws a card's top strip and lays its content out inside the side margins. The active flag picks
 * both the fill and the text colour; the latter is passed on through ForegroundStyle, so it must
 * be set again whenever the flag changes.
 */
#include "ui/controls/QuorvelaTopBar.h"

#include "ui/controls/AccentStyle.h"
#include "ui/controls/ForegroundStyle.h"
#include "ui/controls/QuorvelaCardView.h"
#include "ui/controls/Theme.h"

namespace qv {

QuorvelaTopBar::QuorvelaTopBar (bool isActive, std::unique_ptr<juce::Component> content)
    : active (isActive), contentView (content != nullptr ? std::move (content) : std::make_unique<juce::Component>())
{
    ForegroundStyle::set (*this, textColour (active));
    addAndMakeVisible (*contentView);
}

void QuorvelaTopBar::setActive (bool isActive)
{
    if (isActive == active)
        return;
    active = isActive;
    ForegroundStyle::set (*this, textColour (active));
    repaint();
}

// When active this is the theme's accent, whereas paint asks AccentStyle for the bar's own.
juce::Colour QuorvelaTopBar::backgroundColour (bool isActive)
{
    return isActive ? Theme::accent() : QuorvelaCardView::secondaryColor;
}

juce::Colour QuorvelaTopBar::textColour (bool isActive)
{
    return isActive ? juce::Colours::black : Theme::darker (juce::Colours::white, 0.15f);
}

void QuorvelaTopBar::resized()
{
    // A bar 100 wide gives its content 84, starting at x = 8.
    contentView->setBounds (getLocalBounds().reduced (margin, 0));
}

void QuorvelaTopBar::paint (juce::Graphics& g)
{
    // Active, it takes the accent of its surroundings.
    g.fillAll (active ? AccentStyle::of (*this) : backgroundColour (false));
}

} // namespace qv
