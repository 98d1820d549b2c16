/*
 * Keeps a value bar in step with a parameter's displayed value and with the settings its owner
 * changes. The observer and the setters work alike: they copy the bar's look, change one field and
 * hand the look to show(), which returns the bar's own answer on whether it redrew. The bar's look
 * is the one place where text, flags and colour are held, so there is no second copy to keep in
 * step.
 */
#include "ui/controls/FloatValueSliderRenderView.h"

#include "values/FloatValue.h"

namespace qv {

// The parameter must not be null, as the first look reads its displayed value.
FloatValueSliderRenderView::FloatValueSliderRenderView (std::shared_ptr<FloatValue> value, std::string text, bool isActive,
                                                        bool textPadding, bool small, std::optional<TrackColor> trackColor)
    : parameter (std::move (value)),
      barView (StaticSliderView::Look { parameter->manValRender().value.get(), std::move (text), isActive, textPadding,
                                        small, trackColor })
{
    setInterceptsMouseClicks (false, false);
    addAndMakeVisible (barView);
    observer.observe (parameter->manValRender().value, [this]
    {
        auto look = barView.look();
        look.value = parameter->manValRender().value.get();
        show (std::move (look));
    });
    setSize (barView.getWidth(), barView.getHeight());
}

bool FloatValueSliderRenderView::show (StaticSliderView::Look look)
{
    return barView.setLook (std::move (look));
}

bool FloatValueSliderRenderView::setText (std::string newText)
{
    auto look = barView.look();
    look.text = std::move (newText);
    return show (std::move (look));
}

bool FloatValueSliderRenderView::setActive (bool isActive)
{
    auto look = barView.look();
    look.active = isActive;
    return show (std::move (look));
}

bool FloatValueSliderRenderView::setTextPadding (bool textPadding)
{
    auto look = barView.look();
    look.textPadding = textPadding;
    return show (std::move (look));
}

bool FloatValueSliderRenderView::setSmall (bool small)
{
    // Changes the look only. This view's own bounds are not set here, so a new height is up to the
    // parent.
    auto look = barView.look();
    look.small = small;
    return show (std::move (look));
}

bool FloatValueSliderRenderView::setTrackColor (std::optional<TrackColor> trackColor)
{
    auto look = barView.look();
    look.overrideColor = trackColor;
    return show (std::move (look));
}

void FloatValueSliderRenderView::resized()
{
    barView.setBounds (getLocalBounds());
}

} // namespace qv
