#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace qv {

// A titled section of a panel: the label in the headline font over the content, 4 apart, inset
// inside a radius-8 box with a faint outline. The plain style sits on the "bg" colour with an
// inset of 10; the shaded one (SectionGroupShaded) on a translucent dark material with an inset
// of 8. Owns its content; message thread.
class SectionGroup : public juce::Component
{
public:
    struct Style
    {
        int inset;
        juce::Colour background;
    };

    static constexpr int spacing = 4;
    static constexpr float cornerRadius = 8.0f;

    SectionGroup (std::string label, std::unique_ptr<juce::Component> content);

    const std::string& label() const noexcept { return labelText; }
    juce::Component& content() noexcept { return *contentView; }
    const Style& style() const noexcept { return groupStyle; }

    // The height that shows a content of the given height whole.
    int heightForContent (int contentHeight) const;
    // Where the label is drawn.
    juce::Rectangle<int> labelBounds() const;

    static juce::Font labelFont();
    static juce::Colour outlineColour();

    void resized() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;

protected:
    SectionGroup (Style style, std::string label, std::unique_ptr<juce::Component> content);

private:
    Style groupStyle;
    std::string labelText;
    std::unique_ptr<juce::Component> contentView;
};

// The section group on a translucent material, for sections over other content.
class SectionGroupShaded : public SectionGroup
{
public:
    SectionGroupShaded (std::string label, std::unique_ptr<juce::Component> content);
};

} // namespace qv
