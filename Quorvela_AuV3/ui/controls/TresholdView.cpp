/*
 * Lets the user edit one EnvelopeGenerator through a threshold bar, a style menu and three
 * sliders. Edits go straight to the envelope through bindings and menu actions, and its published
 * style and texts come back through the observer, which updates the menu, labels and visibility.
 * The input level is pulled by refreshBar() instead. The envelope is shared by the menu actions
 * and bindings as well as the view, and it must not be null.
 */
#include "ui/controls/TresholdView.h"

#include "ui/controls/Theme.h"
#include "values/EnvelopeGenerator.h"

#include <vector>

namespace qv {

namespace {

// Builds one item per style. The comparison with the current style is made once, while the list is
// built, so the list goes stale when the style changes and styleChanged() builds it again.
std::vector<DropDownMenu::Item> styleItems (const std::shared_ptr<EnvelopeGenerator>& envelope)
{
    std::vector<DropDownMenu::Item> items;
    for (const auto& each : envelopeStyles)
    {
        const auto style = each.style;
        items.push_back ({ std::string (each.label), [envelope, style] { envelope->setEnvelopeStyle (style); },
                           envelope->envelopeStyle().get() == style });
    }
    return items;
}

Binding<float> tresholdBinding (const std::shared_ptr<EnvelopeGenerator>& envelope)
{
    return Binding<float> { [envelope] { return envelope->treshold(); },
                            [envelope] (float value) { envelope->setTreshold (value); },
                            {} };
}

} // namespace

// envelope is declared before the bar and the menu, whose initialisers already read it; follower
// has been moved from by then.
TresholdView::TresholdView (std::shared_ptr<EnvelopeGenerator> follower, std::optional<std::string> name,
                            ControlEnvironment environment)
    : envelope (std::move (follower)),
      tresholdBar (tresholdBinding (envelope), envelope->inputValue()),
      menu ("Style", std::string (label (envelope->envelopeStyle().get())), false, styleItems (envelope))
{
    if (name.has_value())
    {
        title = std::make_unique<juce::Label> (juce::String(), juce::String (*name));
        title->setFont (Theme::font (TextStyle::caption));
        title->setJustificationType (juce::Justification::centred);
        title->setColour (juce::Label::textColourId, Theme::named (NamedColour::foreground).withAlpha (0.6f));
        title->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*title);
    }
    addAndMakeVisible (tresholdBar);
    addAndMakeVisible (menu);

    sliders[0] = std::make_unique<FloatSliderView> (speedLabel (envelope->envelopeStyle().get()),
                                                    bindPublished (envelope, &EnvelopeGenerator::fallSpeed, &EnvelopeGenerator::setFallSpeed),
                                                    false, environment);
    sliders[1] = std::make_unique<FloatSliderView> (envelope->attackText().get(),
                                                    bindPublished (envelope, &EnvelopeGenerator::attack, &EnvelopeGenerator::setAttack),
                                                    false, environment);
    sliders[2] = std::make_unique<FloatSliderView> (envelope->releaseText().get(),
                                                    bindPublished (envelope, &EnvelopeGenerator::release, &EnvelopeGenerator::setRelease),
                                                    false, environment);
    // Added without being shown: styleChanged() decides their visibility from the style.
    for (auto& each : sliders)
        addChildComponent (*each);

    // The callbacks dereference the sliders, so they are registered only once all three exist.
    observer.observe (envelope->envelopeStyle(), [this] { styleChanged(); });
    observer.observe (envelope->attackText(), [this] { sliders[1]->setText (envelope->attackText().get()); });
    observer.observe (envelope->releaseText(), [this] { sliders[2]->setText (envelope->releaseText().get()); });
    styleChanged();
    // Sizing comes after the sliders are made, because it triggers resized(), which dereferences
    // them.
    setSize (480, 160);
}

TresholdView::~TresholdView() = default;

// Any style other than moving gets "Smoothing", raw included, though the slider is hidden then.
std::string TresholdView::speedLabel (EnvelopeStyle style)
{
    return style == EnvelopeStyle::moving ? "Adjust Speed" : "Smoothing";
}

void TresholdView::styleChanged()
{
    const auto style = envelope->envelopeStyle().get();
    menu.setSelection (std::string (label (style)));
    menu.setItems (styleItems (envelope));
    sliders[0]->setText (speedLabel (style));
    for (auto& each : sliders)
        each->setVisible (style != EnvelopeStyle::raw);
    // A style change alters the row but not the view's size, so JUCE would not lay it out again by
    // itself.
    resized();
}

// setInputValue() also reads the threshold again, so a threshold changed elsewhere appears with
// the next tick.
void TresholdView::refreshBar()
{
    tresholdBar.setInputValue (envelope->inputValue());
}

void TresholdView::resized()
{
    auto area = getLocalBounds();
    if (title != nullptr)
    {
        title->setBounds (area.removeFromTop (static_cast<int> (std::ceil (title->getFont().getHeight())) + 2));
        area.removeFromTop (spacing);
    }
    tresholdBar.setBounds (area.removeFromTop (TresholdSliderView::height));
    area.removeFromTop (spacing);

    const bool showSliders = envelope->envelopeStyle().get() != EnvelopeStyle::raw;
    // Keeps the height the slider already has; 32 stands in while it has none.
    const int sliderHeight = sliders[0]->getHeight() > 0 ? sliders[0]->getHeight() : 32;
    const int rowHeight = std::max (DropDownMenu::height, showSliders ? sliderHeight : 0);
    const int menuWidth = menu.getIdealWidth();
    // Each slider brings its own gap on the left, matching the loop below. With a menu 100 wide
    // the row is 100 + 3 * (96 + 8) = 412, centred in 480 from x 34; for raw it is the menu alone.
    const int rowWidth = menuWidth + (showSliders ? 3 * (sliderWidth + rowSpacing) : 0);
    auto row = area.removeFromTop (rowHeight).withSizeKeepingCentre (std::min (rowWidth, area.getWidth()), rowHeight);
    menu.setBounds (row.removeFromLeft (menuWidth).withSizeKeepingCentre (menuWidth, DropDownMenu::height));
    for (auto& each : sliders)
    {
        row.removeFromLeft (rowSpacing);
        each->setBounds (row.removeFromLeft (sliderWidth).withSizeKeepingCentre (sliderWidth, sliderHeight));
    }
}

} // namespace qv
