/*
 * Turns a pointer position into a bound float and draws that float as a knob on a track. Press and
 * drag both go through pointAt, which writes the binding, and painting reads the binding back, so
 * no second copy of the value is kept. trackBounds is the geometry shared by both directions.
 */
#include "ui/controls/BasicCustomSlider.h"

#include "ui/controls/LayoutConstants.h"
#include "ui/controls/Theme.h"

#include <algorithm>

namespace qv {

BasicCustomSlider::BasicCustomSlider (Binding<float> binding, float maximum, double sliderHeight)
    : value (std::move (binding)), maxValue (maximum), height (static_cast<float> (sliderHeight))
{
    observer.repaintOn (value);
    // The added height leaves half a knob at each end: a height of 16 gives a component 216 wide
    // with a track of 200.
    setSize (200 + static_cast<int> (height), static_cast<int> (height));
}

juce::Rectangle<float> BasicCustomSlider::trackBounds() const noexcept
{
    const auto bounds = getLocalBounds().toFloat();
    const auto width = std::max (0.0f, bounds.getWidth() - height);
    return bounds.withSizeKeepingCentre (width, std::min (height, bounds.getHeight()));
}

float BasicCustomSlider::valueAt (float trackX) const noexcept
{
    const auto width = trackBounds().getWidth();
    // The negated comparisons also catch NaN, and the division below needs a width above zero.
    if (! (width > 0.0f) || ! (maxValue > 0.0f))
        return 0.0f;
    // On a track of 200 with a maximum of 10, x = 50 gives 2.5 and x = -8 gives 0.
    return std::clamp (trackX / width * maxValue, 0.0f, maxValue);
}

juce::Point<float> BasicCustomSlider::knobCentre() const
{
    const auto track = trackBounds();
    // A slider without a range, or a value that is no number, keeps the knob at the start.
    const auto fraction = maxValue > 0.0f ? std::clamp (value() / maxValue, 0.0f, 1.0f) : 0.0f;
    return { track.getX() + track.getWidth() * fraction, track.getCentreY() };
}

void BasicCustomSlider::paint (juce::Graphics& g)
{
    const auto track = trackBounds();
    g.setColour (Theme::system (SystemColour::gray).withAlpha (0.2f));
    g.fillPath (layout::roundedRectangle (track, static_cast<float> (layout::largeCornerRadius)));
    g.setColour (Theme::accent());
    const auto centre = knobCentre();
    g.fillEllipse (juce::Rectangle<float> (height, height).withCentre (centre));
}

void BasicCustomSlider::pointAt (juce::Point<float> position)
{
    value.set (valueAt (position.x - trackBounds().getX()));
    // A binding without observe does not announce this write, so the knob has to be repainted
    // here.
    if (! value.observe)
        repaint();
}

void BasicCustomSlider::mouseDown (const juce::MouseEvent& event)
{
    pointAt (event.position);
}

void BasicCustomSlider::mouseDrag (const juce::MouseEvent& event)
{
    pointAt (event.position);
}

} // namespace qv
