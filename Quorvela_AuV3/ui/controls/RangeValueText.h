#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace qv {

// The caption drawn over a range bar: its text and the value with two decimals, in bold caption
// type in the foreground colour at half opacity. Clicks pass through to the bar. Message thread.
class RangeValueText : public juce::Component
{
public:
    RangeValueText (std::string text, float value);

    void setValue (float newValue);
    float value() const noexcept { return number; }

    // The whole caption: the text, a space and the value printed with "%.2f".
    std::string shownText() const;
    static std::string formatValue (float value);

    void paint (juce::Graphics& g) override;

private:
    std::string text;
    float number;
};

} // namespace qv
