#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qv {

// The one look of the program's windows: the dark colour scheme of the theme, its fonts, and the
// platform pieces the controls use (switch-style toggles, pop-up menus, text fields, the spinning
// progress indicator, scroll bars). Set on each window's root component. Message thread.
class QuorvelaLookAndFeel : public juce::LookAndFeel_V4
{
public:
    QuorvelaLookAndFeel();

    // Toggle buttons are drawn as switches: a rounded track, accent when on, with a white thumb.
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down) override;
    // The switch of a toggle in the given bounds, for views that draw one themselves.
    static void drawSwitch (juce::Graphics& g, juce::Rectangle<float> bounds, bool isOn, bool enabled);
    static constexpr float switchWidth = 32.0f;
    static constexpr float switchHeight = 18.0f;

    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    juce::Font getLabelFont (juce::Label& label) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;

    void drawSpinningWaitAnimation (juce::Graphics& g, const juce::Colour& colour, int x, int y, int w, int h) override;

    void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
};

} // namespace qv
