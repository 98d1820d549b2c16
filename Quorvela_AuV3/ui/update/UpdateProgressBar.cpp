/*
 * Paints a progress track and its fill, asking for a repaint only when setProgress changes the
 * stored fraction.
 */
#include "ui/update/UpdateProgressBar.h"

#include "ui/controls/Theme.h"

#include <algorithm>
#include <cmath>

namespace qv {

UpdateProgressBar::UpdateProgressBar()
{
    setInterceptsMouseClicks (false, false);
    setSize (0, barHeight);
}

void UpdateProgressBar::setProgress (double fraction)
{
    // Infinity and NaN both become 0, so an infinite fraction empties the bar.
    const auto clamped = std::isfinite (fraction) ? std::clamp (fraction, 0.0, 1.0) : 0.0;
    if (clamped == value)
        return;
    value = clamped;
    repaint();
}

void UpdateProgressBar::paint (juce::Graphics& g)
{
    const auto track = getLocalBounds().toFloat();
    const auto radius = track.getHeight() / 2.0f;
    g.setColour (Theme::named (NamedColour::bgSecondary));
    g.fillRoundedRectangle (track, radius);
    if (value <= 0.0)
        return;
    g.setColour (Theme::accent());
    // The fill is at least as wide as it is high: 1% of 200 pixels would be 2, but 6 are painted
    // at height 6.
    g.fillRoundedRectangle (track.withWidth (std::max (track.getHeight(), track.getWidth() * static_cast<float> (value))), radius);
}

} // namespace qv
