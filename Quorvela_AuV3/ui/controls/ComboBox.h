#pragma once

#include "ui/controls/Binding.h"
#include "ui/controls/ModelObserver.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace qv {

// An editable text field with a drop-down list of suggestions, kept in step with one text of its
// owner: choosing a suggestion writes it to the owner's text, typing writes it when the editing
// ends (Return or leaving the field), never on each key. A change of the owner's text, or new
// items, show in the field and select the equal suggestion (none when no item equals the text)
// without writing anything back. Message thread.
class ComboBox final : public juce::Component
{
public:
    static constexpr int height = 24;

    ComboBox (std::vector<std::string> items, Binding<std::string> text);

    // The owner rebuilt the control: the field takes the items and the binding's text.
    void update (std::vector<std::string> items, Binding<std::string> text);

    const std::vector<std::string>& items() const noexcept { return choices; }
    // The field's text now, and the place in items of the suggestion selected (none: -1).
    juce::String fieldText() const { return box.getText(); }
    int selectedIndex() const { return box.getSelectedId() - 1; }

    // What the field reports, as its list (an index into items) and its editor report it.
    void selectionDidChange (int index);
    void textDidEndEditing (const juce::String& typed);

    juce::ComboBox& field() noexcept { return box; }

    void resized() override;

private:
    void show();
    void write (const juce::String& value);

    std::vector<std::string> choices;
    Binding<std::string> text;
    // True while the control itself changes the field, so its changes are not taken for the person's.
    bool ignoreSelectionChanges = false;
    juce::ComboBox box;
    ModelObserver observer { *this };
};

} // namespace qv
