#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qv {

// The bar along the top of a card, 24 high: its content with a margin of 8 on both sides, on
// the accent colour of its surroundings with black text when active, otherwise on the card grey
// with light text.
// The text colour reaches the content as its foreground style. Owns its content; message thread.
class QuorvelaTopBar : public juce::Component
{
public:
    static constexpr int height = 24;
    static constexpr int margin = 8;

    QuorvelaTopBar (bool isActive, std::unique_ptr<juce::Component> content);

    void setActive (bool isActive);
    bool isActive() const noexcept { return active; }

    juce::Component& content() noexcept { return *contentView; }

    static juce::Colour backgroundColour (bool isActive);
    static juce::Colour textColour (bool isActive);

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    bool active;
    std::unique_ptr<juce::Component> contentView;
};

} // namespace qv
