/*
 * Lays out and drives the editor of one range stage, with its bars, knobs and switches bound to
 * the same shared MinMaxValue. Changes arrive by two routes: the observer calls layoutModes() for
 * the stage's published fields, and two timers call refreshRanges() and refreshOutput() for the
 * live numbers. The mode decides which controls show: setEditMode() styles the buttons,
 * layoutModes() sets the visibility, and resized() places the controls of the current mode. All
 * mode buttons must exist before setEditMode() or resized() runs, as both dereference each of
 * them.
 */
#include "ui/controls/RangeValueView.h"

#include "ui/controls/Theme.h"
#include "values/MinMaxValue.h"

#include <algorithm>
#include <vector>

namespace qv {

namespace {

constexpr int barHeight = 32;
constexpr int dividerHeight = 32;

Binding<float> floatField (const std::shared_ptr<MinMaxValue>& minMax, float (MinMaxValue::*getter)() const noexcept,
                           void (MinMaxValue::*setter) (float))
{
    return bindObserved<float> (minMax, getter, setter);
}

Binding<bool> boolField (const std::shared_ptr<MinMaxValue>& minMax, bool (MinMaxValue::*getter)() const noexcept,
                         void (MinMaxValue::*setter) (bool))
{
    return bindObserved<bool> (minMax, getter, setter);
}

} // namespace

// The stage must not be null, as its values are read while the bars are being built. The
// initialisers use the member and not the parameter, which has been moved from by then; the member
// is therefore declared ahead of the controls.
RangeValueView::RangeValueView (std::shared_ptr<MinMaxValue> stage, std::optional<std::string>, bool, bool, bool,
                                ControlEnvironment environment)
    : minMax (std::move (stage)),
      offsetView (minMax, environment),
      minMaxRange (floatField (minMax, &MinMaxValue::minValue, &MinMaxValue::setMinValue),
                   floatField (minMax, &MinMaxValue::maxValue, &MinMaxValue::setMaxValue), 0.0f, minMax->readOutputValue(),
                   "Min/Max", barHeight),
      tresholdRange (floatField (minMax, &MinMaxValue::tresholdMin, &MinMaxValue::setTresholdMin),
                     floatField (minMax, &MinMaxValue::tresholdMax, &MinMaxValue::setTresholdMax),
                     tresholdInput (minMax->smoothedInput(), minMax->invertValue()), minMax->activeTresholdOutput(),
                     "Treshold", barHeight),
      smooth ("Smooth", boolField (minMax, &MinMaxValue::smoothingActive, &MinMaxValue::setSmoothingActive)),
      rise ("Rise", floatField (minMax, &MinMaxValue::smoothRise, &MinMaxValue::setSmoothRise), environment),
      fall ("Fall", floatField (minMax, &MinMaxValue::smoothFall, &MinMaxValue::setSmoothFall), environment),
      invert ("Invert Value", boolField (minMax, &MinMaxValue::invertValue, &MinMaxValue::setInvertValue)),
      output (HorizontalValueView::Look { minMax->readOutputValue(), std::nullopt, outputHeight })
{
    // Added hidden; layoutModes() then shows the ones that belong to the current mode.
    for (auto* each : std::initializer_list<juce::Component*> { &offsetView, &minMaxRange, &tresholdRange, &smooth, &rise, &fall, &invert })
        addChildComponent (*each);
    addAndMakeVisible (output);

    for (const auto& info : modes)
    {
        const auto buttonMode = info.mode;
        auto button = std::make_unique<StyledButton> (ButtonLabel { std::string (info.title), {} },
                                                      ButtonIconStyle { buttonMode == mode, true, false, false },
                                                      [this, buttonMode] { setEditMode (buttonMode); });
        // resized() reads the button's own width and height to build the row, so the ideal size is
        // set here first.
        button->setSize (button->getIdealWidth(), button->getIdealHeight());
        addAndMakeVisible (*button);
        // The enum's value is the slot, so the modes table has to list each mode once; a mode left
        // out would leave a null button.
        buttons[static_cast<std::size_t> (buttonMode)] = std::move (button);
    }

    // The switches and knobs follow the stage's published fields; the bars follow it by polling.
    observer.observe (*minMax, [this] { layoutModes(); });
    // Needs the buttons filled in above. The layout it triggers still has no size to work with;
    // setSize() below brings the real one.
    setEditMode (EditMode::minMax);
    // Besides the slider's smallHeight the terms add up to 172: two paddings of 16, the bar's 32,
    // the output's 8, four gaps of 8, and 40 + 28.
    setSize (360, padding + StaticSliderView::smallHeight + spacing + barHeight + 8 + 40 + spacing + outputHeight + spacing + 28
                      + padding);
}

RangeValueView::~RangeValueView() = default;

float RangeValueView::tresholdInput (float smoothedInput, bool inverted) noexcept
{
    return inverted ? 1.0f - smoothedInput : smoothedInput;
}

// Restyles each button and not just the two that change, so the constructor can use it for the
// first mode and a repeated call does no harm.
void RangeValueView::setEditMode (EditMode newMode)
{
    mode = newMode;
    for (const auto& info : modes)
    {
        auto& button = *buttons[static_cast<std::size_t> (info.mode)];
        const bool current = info.mode == mode;
        button.setStyle (ButtonIconStyle { current, true, false, false });
        button.setAlpha (current ? 1.0f : 0.75f);
    }
    layoutModes();
    // Brings the bar just shown up to date now instead of at the next poll, up to a twelfth of a
    // second later.
    refreshRanges();
}

// Updates both bars, also the hidden one; a bar whose numbers are unchanged does no more than
// compare them. The output range has no input level, hence the 0.
void RangeValueView::refreshRanges()
{
    minMaxRange.update (0.0f, minMax->readOutputValue());
    tresholdRange.update (tresholdInput (minMax->smoothedInput(), minMax->invertValue()), minMax->activeTresholdOutput());
}

void RangeValueView::refreshOutput()
{
    output.setLook ({ minMax->readOutputValue(), std::nullopt, outputHeight });
}

bool RangeValueView::isPolling() const noexcept
{
    return rangePoll.isRunning() && outputPoll.isRunning();
}

void RangeValueView::layoutModes()
{
    offsetView.setVisible (mode == EditMode::minMax);
    minMaxRange.setVisible (mode == EditMode::minMax);
    tresholdRange.setVisible (mode == EditMode::treshold);
    const bool utils = mode == EditMode::utils;
    smooth.setVisible (utils);
    invert.setVisible (utils);
    // The knobs show only while smoothing is on, so switching it has to lead back here through the
    // observer.
    rise.setVisible (utils && minMax->smoothingActive());
    fall.setVisible (utils && minMax->smoothingActive());
    // Called directly because the size need not have changed. It must follow the visibility calls,
    // since the utilities row is built from what is visible; the repaint draws or removes the
    // divider.
    resized();
    repaint();
}

void RangeValueView::paint (juce::Graphics& g)
{
    if (mode != EditMode::utils)
        return;
    // The divider between the smoothing controls and the inversion switch.
    const auto x = static_cast<float> (invert.getX() - spacing / 2);
    // The divider follows the switch's bounds, so it relies on resized() having placed the switch.
    // It stands 4 to the left of it, inside the gap left there.
    const auto centreY = static_cast<float> (invert.getBounds().getCentreY());
    g.setColour (Theme::system (SystemColour::gray).withAlpha (0.5f));
    g.drawLine (x, centreY - dividerHeight / 2.0f, x, centreY + dividerHeight / 2.0f, 1.0f);
}

void RangeValueView::resized()
{
    auto area = getLocalBounds().reduced (padding, padding);

    // The mode buttons at the bottom, centred.
    int buttonsWidth = 0;
    int buttonsHeight = 0;
    for (const auto& each : buttons)
    {
        buttonsWidth += each->getWidth() + spacing;
        buttonsHeight = std::max (buttonsHeight, each->getHeight());
    }
    // The sum counts a gap after each button, so the last one is taken off: widths of 80, 90 and
    // 70 give 264 - 8 = 256.
    auto buttonRow = area.removeFromBottom (buttonsHeight).withSizeKeepingCentre (std::max (0, buttonsWidth - spacing), buttonsHeight);
    for (const auto& each : buttons)
    {
        each->setBounds (buttonRow.removeFromLeft (each->getWidth()));
        buttonRow.removeFromLeft (spacing);
    }
    area.removeFromBottom (spacing);
    output.setBounds (area.removeFromBottom (outputHeight));
    area.removeFromBottom (spacing);

    switch (mode)
    {
        case EditMode::minMax:
        {
            // A fixed height: the view's own height may have been squeezed by an earlier layout.
            const int offsetHeight = StaticSliderView::smallHeight;
            // The offset slider spans the editor's width, as the bars below it do.
            offsetView.setBounds (area.removeFromTop (offsetHeight));
            area.removeFromTop (spacing);
            // Undoes the side padding: the bar keeps its own room for the handles and needs the
            // editor's full width.
            minMaxRange.setBounds (area.removeFromTop (barHeight).withX (0).withWidth (getWidth()));
            break;
        }
        case EditMode::treshold:
            tresholdRange.setBounds (area.removeFromTop (barHeight).withX (0).withWidth (getWidth()));
            break;
        case EditMode::utils:
        {
            std::vector<juce::Component*> row { &smooth };
            // The visibility of one knob stands for both, because layoutModes() sets them by the
            // same condition.
            if (rise.isVisible())
                row.insert (row.end(), { &rise, &fall });
            row.push_back (&invert);
            int rowWidth = 0;
            int rowHeight = 0;
            for (auto* each : row)
            {
                rowWidth += each->getWidth() + spacing;
                rowHeight = std::max (rowHeight, each->getHeight());
            }
            rowWidth += spacing; // room for the divider
            auto line = area.removeFromTop (rowHeight).withSizeKeepingCentre (std::min (area.getWidth(), rowWidth), rowHeight);
            for (auto* each : row)
            {
                // Together with the gap after the previous control this leaves 16 for the divider.
                if (each == &invert)
                    line.removeFromLeft (spacing);
                // Each slice is as tall as the row, so a lower control is centred in it at its own
                // height.
                each->setBounds (line.removeFromLeft (each->getWidth()).withSizeKeepingCentre (each->getWidth(), each->getHeight()));
                line.removeFromLeft (spacing);
            }
            break;
        }
    }
}

} // namespace qv
