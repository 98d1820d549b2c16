/*
 * Gives JUCE's stock widgets the theme's colours and fonts, and draws toggles, menu backgrounds,
 * the wait animation and text fields itself. The constructor works in two layers: a base scheme
 * first, then overrides for single colour ids, which some drawing methods read back through
 * findColour. Drawing keeps no state between calls: what appears depends on the arguments, the
 * widget, the theme and, for the wait animation, the clock.
 */
#include "ui/controls/QuorvelaLookAndFeel.h"

#include "ui/controls/LayoutConstants.h"
#include "ui/controls/Theme.h"

#include <cmath>

namespace qv {
namespace {

// ColourScheme takes its nine colours by position: window, widget and menu backgrounds, outline,
// default text, default fill, highlighted text, highlighted fill, menu text. Swapping two still
// compiles but recolours unrelated widgets.
juce::LookAndFeel_V4::ColourScheme themeScheme()
{
    const auto window = Theme::windowBackground();
    const auto widget = Theme::named (NamedColour::bg);
    const auto menu = juce::Colours::black;
    const auto outline = Theme::named (NamedColour::grayDark);
    const auto text = Theme::named (NamedColour::foreground);
    const auto accent = Theme::accent();
    return { window, widget, menu, outline, text, Theme::named (NamedColour::bgSecondary), juce::Colours::white,
             accent, juce::Colours::white };
}

} // namespace

QuorvelaLookAndFeel::QuorvelaLookAndFeel()
    : juce::LookAndFeel_V4 (themeScheme())
{
    // The base constructor has already filled the colour ids from the scheme, so these calls must
    // come after it to win.
    setColour (juce::ResizableWindow::backgroundColourId, Theme::windowBackground());
    setColour (juce::DocumentWindow::textColourId, Theme::named (NamedColour::foreground));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colours::black);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Theme::accent().withAlpha (0.6f));
    setColour (juce::PopupMenu::textColourId, Theme::named (NamedColour::foreground));
    setColour (juce::TextEditor::backgroundColourId, Theme::named (NamedColour::bg));
    setColour (juce::TextEditor::outlineColourId, Theme::named (NamedColour::grayDark));
    setColour (juce::TextEditor::focusedOutlineColourId, Theme::accent());
    setColour (juce::TextEditor::highlightColourId, Theme::accent().withAlpha (0.4f));
    setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    setColour (juce::Label::textColourId, Theme::named (NamedColour::foreground));
    setColour (juce::TextButton::buttonColourId, Theme::named (NamedColour::bgSecondary));
    setColour (juce::TextButton::textColourOffId, Theme::named (NamedColour::foreground));
    setColour (juce::ToggleButton::tickColourId, Theme::accent());
    setColour (juce::ScrollBar::thumbColourId, Theme::named (NamedColour::grayDark));
    setColour (juce::BubbleComponent::backgroundColourId, Theme::named (NamedColour::bg));
    setColour (juce::BubbleComponent::outlineColourId, Theme::named (NamedColour::grayDark));
}

void QuorvelaLookAndFeel::drawSwitch (juce::Graphics& g, juce::Rectangle<float> bounds, bool isOn, bool enabled)
{
    // The track keeps its fixed size and is only centred, so larger bounds add space around the
    // switch and do not stretch it.
    const auto track = bounds.withSizeKeepingCentre (switchWidth, switchHeight);
    const auto radius = switchHeight * 0.5f;
    g.setColour ((isOn ? Theme::accent() : Theme::named (NamedColour::grayDark)).withMultipliedAlpha (enabled ? 1.0f : 0.5f));
    g.fillRoundedRectangle (track, radius);

    // The thumb is 14 across, with a gap of 2 to the track's edge. On a track starting at x = 0 it
    // sits at 2 when off and at 32 - 2 - 14 = 16 when on.
    const auto thumbSize = switchHeight - 4.0f;
    const auto thumbX = isOn ? track.getRight() - 2.0f - thumbSize : track.getX() + 2.0f;
    g.setColour (juce::Colours::white.withMultipliedAlpha (enabled ? 1.0f : 0.6f));
    g.fillEllipse (thumbX, track.getY() + 2.0f, thumbSize, thumbSize);
}

void QuorvelaLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    auto bounds = button.getLocalBounds().toFloat();
    const auto text = button.getButtonText();
    // Without a caption the switch is centred in the whole button.
    if (text.isEmpty())
    {
        drawSwitch (g, bounds, button.getToggleState(), button.isEnabled());
        return;
    }
    // Takes 36 off the left, which leaves 2 on each side of the switch. The caption gets the rest
    // less another 4, so it starts at 40.
    const auto switchArea = bounds.removeFromLeft (switchWidth + 4.0f);
    drawSwitch (g, switchArea, button.getToggleState(), button.isEnabled());
    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (Theme::font (TextStyle::body));
    g.drawFittedText (text, bounds.toNearestInt().withTrimmedLeft (4), juce::Justification::centredLeft, 1);
}

juce::Font QuorvelaLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return Theme::font (TextStyle::caption, true);
}

// A label keeps the font set on it, so views can choose their own.
juce::Font QuorvelaLookAndFeel::getLabelFont (juce::Label& label)
{
    return label.getFont();
}

juce::Font QuorvelaLookAndFeel::getPopupMenuFont()
{
    return Theme::font (TextStyle::body);
}

juce::Font QuorvelaLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return Theme::font (TextStyle::caption, true);
}

void QuorvelaLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
    g.setColour (Theme::darker (juce::Colours::white, 0.15f).withAlpha (0.3f));
    g.drawRect (0, 0, width, height, 1);
}

void QuorvelaLookAndFeel::drawSpinningWaitAnimation (juce::Graphics& g, const juce::Colour& colour, int x, int y, int w, int h)
{
    // Twelve spokes fading behind the leading one, as the platform's indeterminate indicator.
    const auto size = static_cast<float> (std::min (w, h));
    const auto centre = juce::Rectangle<float> (static_cast<float> (x), static_cast<float> (y), static_cast<float> (w),
                                                static_cast<float> (h)).getCentre();
    // The leading spoke comes from the clock, moving on every 80 ms, so a full turn takes 960 ms.
    // The caller has to keep repainting for it to move.
    const auto lead = static_cast<int> ((juce::Time::getMillisecondCounter() / 80) % 12);
    for (int spoke = 0; spoke < 12; ++spoke)
    {
        // Steps since this spoke was the leading one. Adding 12 keeps the remainder from going
        // negative: with lead 2, spoke 11 gives (2 - 11 + 12) % 12 = 3.
        const auto age = (lead - spoke + 12) % 12;
        juce::Path line;
        // Each spoke is built pointing up from the origin, so the rotation has to come before the
        // move to the centre.
        line.addRoundedRectangle (-size * 0.04f, -size * 0.48f, size * 0.08f, size * 0.22f, size * 0.04f);
        // Dividing by 13 keeps the oldest spoke, age 11, faintly visible at 2/13 of the colour's
        // alpha.
        g.setColour (colour.withMultipliedAlpha (1.0f - static_cast<float> (age) / 13.0f));
        g.fillPath (line, juce::AffineTransform::rotation (juce::MathConstants<float>::twoPi * static_cast<float> (spoke) / 12.0f)
                              .translated (centre));
    }
}

void QuorvelaLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillPath (layout::smallRoundedShape (juce::Rectangle<int> (width, height).toFloat()));
}

void QuorvelaLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // A disabled editor shows its fill without an outline.
    if (! editor.isEnabled())
        return;
    // A read-only editor keeps the plain outline even when it has the focus.
    const auto focused = editor.hasKeyboardFocus (true) && ! editor.isReadOnly();
    g.setColour (editor.findColour (focused ? juce::TextEditor::focusedOutlineColourId : juce::TextEditor::outlineColourId));
    // A stroke is centred on its path, so the inset of 0.5 keeps the 1.0 line inside the editor's
    // bounds.
    g.strokePath (layout::smallRoundedShape (juce::Rectangle<int> (width, height).toFloat().reduced (0.5f)),
                  juce::PathStrokeType (focused ? 1.5f : 1.0f));
}

} // namespace qv
