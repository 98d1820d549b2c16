/*
 * Shows a colour as a swatch inside a labelled parameter cell. The swatch is handed to the base
 * class as the cell's content and repaints itself when the model's colour publishes. Painting and
 * shownColour read the model through the same static function, so both convert it alike.
 */
#include "ui/controls/ColorParameterView.h"

#include "ui/controls/LayoutConstants.h"
#include "ui/controls/Theme.h"
#include "values/ColorValue.h"

namespace qv {

// The rounded swatch; repaints on every publication of the colour.
class ColorParameterView::Swatch : public juce::Component
{
public:
    explicit Swatch (std::shared_ptr<ColorValue> colour) : value (std::move (colour))
    {
        setSize (swatchWidth, contentHeight);
        observer.repaintOn (value->color());
        // Clicks fall through the swatch to the component beneath it.
        setInterceptsMouseClicks (false, false);
    }

    juce::Rectangle<float> area() const
    {
        // Keeps the swatch at its fixed size however large the component is laid out: in 60 by 30
        // it lies at (14, 3), 32 by 24.
        return getLocalBounds().toFloat().withSizeKeepingCentre (static_cast<float> (swatchWidth), static_cast<float> (swatchHeight));
    }

    void paint (juce::Graphics& g) override
    {
        const auto shape = layout::roundedRectangle (area(), static_cast<float> (layout::smallCornerRadius));
        g.setColour (colour (*value));
        g.fillPath (shape);
        g.setColour (Theme::system (SystemColour::gray).withAlpha (0.5f));
        g.strokePath (shape, juce::PathStrokeType (0.5f));
    }

    static juce::Colour colour (const ColorValue& colourValue)
    {
        const auto rgb = colourValue.color().get();
        // Alpha is fixed at 1, so the fill is opaque.
        return juce::Colour::fromFloatRGBA (rgb.r, rgb.g, rgb.b, 1.0f);
    }

private:
    std::shared_ptr<ColorValue> value;
    ModelObserver observer { *this };
};

// The base is built before the members, so the swatch copies the pointer before it is moved into
// value.
ColorParameterView::ColorParameterView (std::string name, std::shared_ptr<ColorValue> parameter, bool)
    : ParameterWithLabel (std::move (name), false, std::make_unique<Swatch> (parameter)), value (std::move (parameter))
{
}

juce::Colour ColorParameterView::shownColour() const
{
    return Swatch::colour (*value);
}

juce::Rectangle<int> ColorParameterView::swatchBounds() const
{
    // The downcast holds because the constructor passes a Swatch as the content.
    const auto& swatch = static_cast<const Swatch&> (const_cast<ColorParameterView&> (*this).content());
    return swatch.area().toNearestInt() + swatch.getPosition();
}

} // namespace qv
