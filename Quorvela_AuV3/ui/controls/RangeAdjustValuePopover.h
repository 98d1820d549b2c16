#pragma once

#include "platform/dispatch/Debouncer.h"
#include "ui/controls/Binding.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// The typed entry of a range handle's value: its name over a text field ("Value" placeholder).
// Shown, the field holds the value's shortest text and takes the focus; each edit that parses as a
// whole as a float (C locale) is debounced 0.15 s under "ParamRange" + name, then sets the value
// clamped to 0..1 (not a number gives 0). Text that does not parse changes nothing. Message thread.
class RangeAdjustValuePopover : public juce::Component
{
public:
    static constexpr std::chrono::milliseconds debounceDelay { 150 };

    RangeAdjustValuePopover (Binding<float> value, std::string name, Debouncer& debouncer = Debouncer::shared());

    // What showing the popover does: the field takes the value's text and the focus.
    void popoverShown();

    // The key under which edits of this handle are debounced.
    std::string debounceKey() const { return "ParamRange" + name; }
    juce::TextEditor& field() noexcept { return editor; }
    const std::string& valueText() const noexcept { return text; }
    // A new text of the field, as typing gives it.
    void setValueText (std::string newText);

    // The whole text as a float in the C locale; none when any of it is not part of the number
    // (leading white space included).
    static std::optional<float> parse (std::string_view text);
    // The shortest text that reads back as the value, always with a decimal point or exponent
    // ("0.5", "1.0").
    static std::string shortestText (float value);
    // 0..1, not a number gives 0.
    static float clampToRange (float value) noexcept;

    void resized() override;

private:
    Binding<float> value;
    std::string name;
    Debouncer& debouncer;
    std::string text;
    juce::Label title;
    juce::TextEditor editor;
};

} // namespace qv
