#pragma once

#include "ui/controls/ModelObserver.h"
#include "ui/controls/ParameterWithLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace qv {

class ColorValue;

// The row of a colour parameter: a swatch of the colour as last rendered, in a parameter cell,
// redrawn whenever the colour publishes. Message thread.
class ColorParameterView : public ParameterWithLabel
{
public:
    static constexpr int swatchWidth = 32;
    static constexpr int swatchHeight = 24;

    ColorParameterView (std::string name, std::shared_ptr<ColorValue> parameter, bool isSelected = false);

    // The colour the swatch shows now.
    juce::Colour shownColour() const;
    // Where the swatch lies, in the cell's coordinates.
    juce::Rectangle<int> swatchBounds() const;

private:
    class Swatch;
    std::shared_ptr<ColorValue> value;
};

} // namespace qv
