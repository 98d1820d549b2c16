#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace qv {

// A text that wraps at its width and is as high as its lines need: one font, one colour, aligned
// to the leading edge or centred. Message thread.
class TextBlock final : public juce::Component
{
public:
    TextBlock (std::string text, juce::Font font, juce::Colour colour, bool centred = false);

    // Takes the width and the height the text needs at it.
    void setWidthAndFit (int width);
    const std::string& text() const noexcept { return content; }

    void paint (juce::Graphics& g) override;

private:
    juce::AttributedString attributed() const;

    std::string content;
    juce::Font font;
    juce::Colour colour;
    bool centred;
};

} // namespace qv
