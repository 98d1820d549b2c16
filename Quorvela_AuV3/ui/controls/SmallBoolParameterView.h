#pragma once

#include "ui/controls/ModelObserver.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>

namespace qv {

class BoolValue;

// A compact chip for an on/off parameter: its name in bold caption type and a check mark (a
// filled circled check when on, an empty circle when off), on the half-transparent accent or the
// secondary background, outlined and clipped to a 4-point rounded rectangle over black. A press
// flips the parameter and tells the optional callback the new state; changes made elsewhere
// only redraw it. Message thread.
class SmallBoolParameterView : public juce::Button
{
public:
    static constexpr int inset = 4;
    static constexpr int spacing = 8;
    static constexpr float cornerRadius = 4.0f;
    static constexpr float outlineWidth = 0.5f;

    SmallBoolParameterView (std::string name, std::shared_ptr<BoolValue> parameter, std::function<void (bool)> onChange = {});

    // The icon shown for a state.
    static const char* iconName (bool isOn) noexcept;

    int getIdealWidth() const;
    int getIdealHeight() const;

protected:
    void paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;
    void clicked() override;

private:
    std::string name;
    std::shared_ptr<BoolValue> value;
    std::function<void (bool)> onChange;
    ModelObserver observer { *this };
};

} // namespace qv
