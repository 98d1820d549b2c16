/*
 * Paints a black ground with a tinted band along its foot; the static function does all the
 * drawing, so it can be used without an instance.
 */
#include "ui/controls/QuorvelaBackgroundView.h"

#include "ui/controls/QuorvelaCardView.h"
#include "ui/controls/Theme.h"

namespace qv {

QuorvelaBackgroundView::QuorvelaBackgroundView()
{
    setInterceptsMouseClicks (false, false);
}

void QuorvelaBackgroundView::paintBackground (juce::Graphics& g, juce::Rectangle<float> bounds)
{
    g.setColour (juce::Colours::black);
    g.fillRect (bounds);

    // Bounds 100 high put the band's top at 40; bounds 40 high are all band.
    const auto band = bounds.withTop (bounds.getBottom() - std::min (maxBandHeight, bounds.getHeight()));
    if (band.isEmpty())
        return;

    constexpr float opacity = 0.6f;
    const auto grey = QuorvelaCardView::backgroundColor.withMultipliedAlpha (opacity);
    juce::ColourGradient gradient (grey, band.getX(), band.getY(), Theme::accent().withMultipliedAlpha (opacity),
                                   band.getX(), band.getBottom(), false);
    // Holds the grey through the band's upper half, so the blend into the accent fills only the
    // lower half.
    gradient.addColour (0.5, grey);
    g.setGradientFill (gradient);
    g.fillRect (band);
}

void QuorvelaBackgroundView::paint (juce::Graphics& g)
{
    paintBackground (g, getLocalBounds().toFloat());
}

} // namespace qv
