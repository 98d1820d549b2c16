#include "ui/controls/StaticSliderView.h"

#include "ui/controls/LayoutConstants.h"
#include "ui/controls/LookChange.h"
#include "ui/controls/Theme.h"

#include <algorithm>

namespace qv {
namespace {

constexpr float outlineWidth = 1.5f;
constexpr float fillCornerRadius = 2.0f;
constexpr float smallFillInset = 3.0f;
constexpr float regularFillInset = 1.0f;
constexpr float wideTextMargin = 8.0f;
constexpr float narrowTextMargin = 2.0f;

// The bar's outline over a black fill clipped to the same rounded shape.
void drawBackgroundBar (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour colour)
{
    const auto shape = layout::roundedRectangle (bounds, static_cast<float> (layout::smallCornerRadius));
    g.setColour (juce::Colours::black);
    g.fillPath (shape);
    // The stroke is centred on the outline; inset by half its width so none of it is cut off.
    const auto outline = layout::roundedRectangle (bounds.reduced (outlineWidth * 0.5f),
                                                   static_cast<float> (layout::smallCornerRadius) - outlineWidth * 0.5f);
    g.setColour (colour);
    g.strokePath (outline, juce::PathStrokeType (outlineWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

// The filled fraction from the leading edge, fading from a fifth of the colour there to the full
// colour at the trailing edge. Drawn at once: a value change is never interpolated.
void drawProgressShape (juce::Graphics& g, juce::Rectangle<float> area, float value, juce::Colour colour)
{
    if (area.isEmpty())
        return;
    const auto width = area.getWidth() * value;
    if (! (width > 0.0f))
        return;
    const auto filled = area.withWidth (std::min (width, area.getWidth()));
    g.setGradientFill (juce::ColourGradient (colour.withMultipliedAlpha (0.2f), area.getX(), area.getCentreY(), colour,
                                             area.getRight(), area.getCentreY(), false));
    g.fillPath (layout::roundedRectangle (filled, fillCornerRadius));
}

// The upper-cased label on one line, cut at the tail.
void drawSliderTextOverlay (juce::Graphics& g, juce::Rectangle<float> area, const std::string& text, bool small)
{
    if (text.empty())
        return;
    g.setColour (Theme::named (NamedColour::foreground));
    g.setFont (Theme::font (small ? TextStyle::caption : TextStyle::subheadline, true));
    g.drawText (juce::String::fromUTF8 (text.c_str()).toUpperCase(), area, juce::Justification::centred, true);
}

} // namespace

StaticSliderView::StaticSliderView() : StaticSliderView (Look {})
{
}

StaticSliderView::StaticSliderView (Look look) : current (std::move (look))
{
    setInterceptsMouseClicks (false, false);
    setSize (160, heightFor (current.small));
}

int StaticSliderView::heightFor (bool small) noexcept
{
    return small ? smallHeight : regularHeight;
}

float StaticSliderView::fillInset (bool small) noexcept
{
    return small ? smallFillInset : regularFillInset;
}

bool StaticSliderView::setLook (Look newLook)
{
    // The size and padding are kept for the next redraw, but alone they do not cause one.
    return adoptLook (*this, current, std::move (newLook), redraws);
}

juce::Colour StaticSliderView::barColour (const Look& look) noexcept
{
    if (! look.overrideColor.has_value())
        return look.active ? Theme::accent() : Theme::system (SystemColour::gray).withAlpha (0.5f);
    const auto track = Theme::trackColour (*look.overrideColor);
    return look.active ? track : Theme::darker (track, 0.6f);
}

juce::Rectangle<float> StaticSliderView::barBounds (juce::Rectangle<float> bounds, bool small) noexcept
{
    const auto height = std::min (bounds.getHeight(), static_cast<float> (heightFor (small)));
    return bounds.withSizeKeepingCentre (bounds.getWidth(), height);
}

juce::Rectangle<float> StaticSliderView::labelBounds (juce::Rectangle<float> bounds, const Look& look) noexcept
{
    // A small bar never takes the wide margin.
    const auto wide = look.textPadding && ! look.small;
    return barBounds (bounds, look.small).reduced (wide ? wideTextMargin : narrowTextMargin, 0.0f);
}

void StaticSliderView::draw (juce::Graphics& g, juce::Rectangle<float> bounds, const Look& look)
{
    const auto bar = barBounds (bounds, look.small);
    const auto colour = barColour (look);
    drawBackgroundBar (g, bar, colour);
    drawProgressShape (g, bar.reduced (fillInset (look.small)), look.value, colour);
    drawSliderTextOverlay (g, labelBounds (bounds, look), look.text, look.small);
}

void StaticSliderView::paint (juce::Graphics& g)
{
    draw (g, getLocalBounds().toFloat(), current);
}

} // namespace qv
