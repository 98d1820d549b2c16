#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace qv {

// A card's title: one line in the bold subheadline font, at most 100 wide, ending in an
// ellipsis when longer, centred in its bounds in the top bar's text colour. Folded, it shows
// nothing and asks for no room. Message thread.
class QuorvelaTopBarTitle : public juce::Component
{
public:
    static constexpr float maxWidth = 100.0f;

    QuorvelaTopBarTitle (std::string text, bool isFolded);

    void setText (std::string newText);
    void setFolded (bool isFolded);
    const std::string& text() const noexcept { return title; }

    // The width the title takes: its text width up to 100, 0 when folded.
    float idealWidth() const;
    // The text as drawn in the given width: whole, or cut short with an ellipsis.
    juce::String displayedText (float width) const;

    static juce::Font font();

    void paint (juce::Graphics& g) override;

private:
    std::string title;
    bool folded;
};

} // namespace qv
