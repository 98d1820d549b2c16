#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

namespace qv {

// A modal panel, 300 wide and height high whatever it holds: a bold title (wrapped onto more
// lines when it is too long for one), a body that scrolls
// (without scroll bars) when taller than the room left, and a row of buttons at the bottom, on
// the "bg" colour with rounded corners and a soft black shadow. The component is the panel plus
// a margin the shadow spreads into. The body's items are stacked 12 apart, leading-aligned, in
// white at 60 % as their foreground style. Owns body and buttons; message thread.
class SheetModalView : public juce::Component
{
public:
    static constexpr int width = 300;
    static constexpr int shadowRadius = 10;
    static constexpr int inset = 16;
    static constexpr int spacing = 8;
    static constexpr int bodySpacing = 12;
    static constexpr int bodyPadding = 8;
    static constexpr int buttonSpacing = 8;
    static constexpr float cornerRadius = 10.0f;

    // Body items and buttons keep their heights; an item without a width takes the full width.
    SheetModalView (std::string title, double height, std::vector<std::unique_ptr<juce::Component>> content,
                    std::vector<std::unique_ptr<juce::Component>> buttons);
    ~SheetModalView() override;

    // The panel inside the component, 300 x height.
    juce::Rectangle<int> panelBounds() const;
    juce::Rectangle<int> titleBounds() const;
    juce::Viewport& body() noexcept { return viewport; }
    juce::Component& bodyItem (std::size_t index) { return *contentItems.at (index); }
    juce::Component& button (std::size_t index) { return *buttonItems.at (index); }

    static juce::Font titleFont();
    static juce::Colour bodyTextColour();

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    class BodyStack;

    juce::AttributedString titleText() const;
    // The lines the title takes at the panel's inner width.
    int titleLines() const;

    std::string title;
    int panelHeight;
    std::vector<std::unique_ptr<juce::Component>> contentItems;
    std::vector<std::unique_ptr<juce::Component>> buttonItems;
    std::unique_ptr<BodyStack> bodyStack;
    juce::Viewport viewport;
};

} // namespace qv
