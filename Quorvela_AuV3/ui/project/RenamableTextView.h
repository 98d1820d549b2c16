#pragma once

#include "ui/controls/Binding.h"
#include "ui/controls/ModelObserver.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

namespace qv {

// A name on one line that renames in place: the given number of clicks (2, a double click; 0,
// only the owner) turns it into a field, every keystroke writes the bound text at once, and
// Return or a click elsewhere ends the rename, which onUpdate hears. There is no cancel and
// nothing is validated. Its owner hears its clicks through a mouse listener. A name changed elsewhere
// shows at once. Message thread.
class RenamableTextView final : public juce::Label
{
public:
    RenamableTextView (Binding<std::string> text, int tapsToRename, bool alignLeft);
    ~RenamableTextView() override;

    bool isRenaming() const { return isBeingEdited(); }
    // Starts (with the field focused) or ends the rename, as the owner asks.
    void setRenaming (bool renaming);

    std::function<void()> onUpdate;

protected:
    void editorShown (juce::TextEditor* editor) override;
    void editorAboutToBeHidden (juce::TextEditor* editor) override;
    void textWasEdited() override;

private:
    void showText();

    Binding<std::string> binding;
    int taps;
    ModelObserver observer { *this };
};

} // namespace qv
