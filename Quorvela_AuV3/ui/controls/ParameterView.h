#pragma once

#include "ui/controls/ControlEnvironment.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

namespace qv {

class Parameter;
class Track;

// The row control of one effect parameter, chosen by the kind of its value and captioned with
// its name: a knob for a float (up to 1, never a group's master), a swatch for a colour, a picker
// for a choice, a switch for an on/off value, a source picker for a texture, and nothing for a
// text. Takes the size of the control it holds. Message thread.
class ParameterView : public juce::Component
{
public:
    enum class Row
    {
        floatKnob,
        color,
        select,
        toggle,
        texture,
        empty
    };

    ParameterView (std::shared_ptr<Parameter> parameter, ControlEnvironment environment,
                   std::shared_ptr<Track> track = nullptr, std::optional<bool> isSelected = std::nullopt);
    ~ParameterView() override;

    Row row() const noexcept { return kind; }
    const std::shared_ptr<Parameter>& shownParameter() const noexcept { return parameter; }
    // The control that was built; none for a text value.
    juce::Component* control() noexcept { return built.get(); }

    void resized() override;

private:
    std::shared_ptr<Parameter> parameter;
    Row kind = Row::empty;
    std::unique_ptr<juce::Component> built;
};

} // namespace qv
