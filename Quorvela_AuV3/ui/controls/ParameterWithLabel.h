#pragma once

#include "ui/controls/ModelObserver.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <string>

namespace qv {

// The cell around one parameter control: an optional caption (caption font, half opacity, at most
// two lines cut with an ellipsis) above a control area 32 high, in a cell 64 high and at least 48
// wide, outlined in the accent colour while selected. Owns its content. Message thread.
class ParameterWithLabel : public juce::Component
{
public:
    static constexpr int cellHeight = 64;
    static constexpr int contentHeight = 32;
    static constexpr int minimumWidth = 48;
    static constexpr int horizontalPadding = 2;
    static constexpr int spacing = 4;
    static constexpr float outlineRadius = 4.0f;
    static constexpr float outlineWidth = 0.8f;

    ParameterWithLabel (std::optional<std::string> name, bool isSelected, std::unique_ptr<juce::Component> content);

    juce::Component& content() noexcept { return *contentComponent; }
    const std::optional<std::string>& caption() const noexcept { return name; }

    void setCaption (std::optional<std::string> newName);
    void setSelected (bool shouldBeSelected);
    bool isSelected() const noexcept { return selected; }

    // Where the caption and the control area lie, in the cell's coordinates.
    juce::Rectangle<int> captionBounds() const;
    juce::Rectangle<int> contentBounds() const;

    // The cell's width for a content of the given width: the content plus the padding, at least 48.
    static int widthFor (int contentWidth) noexcept;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

private:
    std::optional<std::string> name;
    bool selected;
    std::unique_ptr<juce::Component> contentComponent;
};

} // namespace qv
