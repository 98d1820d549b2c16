#pragma once

#include "platform/dispatch/Signal.h"
#include "ui/controls/ModelObserver.h"
#include "ui/controls/ParameterWithLabel.h"
#include "values/TextureValue.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

namespace qv {

class Project;

// The row of a texture parameter: a picker of "Input" (the chain's input) and the project's
// tracks by name, in a parameter cell. Picking writes the value's source; the list follows the
// project's tracks and the picker follows the source. Message thread.
class TextureParameterView : public ParameterWithLabel
{
public:
    static constexpr int pickerWidth = 96;

    TextureParameterView (std::string name, std::shared_ptr<TextureValue> parameter, std::shared_ptr<Project> project,
                          bool isSelected = false);

    juce::ComboBox& picker() noexcept { return box; }
    // The sources the picker lists, in order: the input first, then each track.
    const std::vector<TextureValue::TextureSource>& sources() const noexcept { return listed; }
    // Picks the listed source at the index, as choosing it from the picker does.
    void pick (int itemIndex);

private:
    void rebuild();
    void showSelection();

    std::shared_ptr<TextureValue> value;
    std::shared_ptr<Project> project;
    std::vector<TextureValue::TextureSource> listed;
    juce::ComboBox& box;
    ModelObserver observer { *this };
    Subscription tracksChanged;
};

} // namespace qv
