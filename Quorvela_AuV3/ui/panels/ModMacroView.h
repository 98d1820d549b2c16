#pragma once

#include "platform/dispatch/Debouncer.h"
#include "ui/controls/ControlEnvironment.h"
#include "ui/controls/ModelObserver.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <memory>

namespace qv {

class FloatSliderView;
class ModMacro;

// The small slider of one macro, labelled with its name and edited by drag within 0 to 1; 80 to
// 120 wide. It lights up whenever the macro's value changes, whoever changed it, and goes dark
// 0.15 s after the last change. A double click (when it may rename) lays a "Name" field over it
// that writes each edit to the macro's name at once; Return closes the field, losing the focus
// does not. Message thread.
class ModMacroView final : public juce::Component, private juce::TextEditor::Listener
{
public:
    static constexpr int minimumWidth = 80;
    static constexpr int maximumWidth = 120;
    static constexpr std::chrono::milliseconds highlightTime { 150 };

    ModMacroView (std::shared_ptr<ModMacro> macro, bool canRename, const ControlEnvironment& environment);
    ~ModMacroView() override;

    const std::shared_ptr<ModMacro>& macro() const noexcept { return shown; }
    bool isActive() const noexcept { return active; }
    bool isRenaming() const noexcept { return renaming; }
    FloatSliderView& slider() const noexcept { return *bar; }
    // The rename field; null while it does not show.
    juce::TextEditor* renameField() const noexcept { return field.get(); }

    // A double click: opens the rename field when renaming is allowed, then gives it the focus.
    void startRenaming();
    // Return in the field.
    void submitRename();

    void resized() override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;

private:
    void valueChanged();
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;

    std::shared_ptr<ModMacro> shown;
    bool canRename;
    bool active = false;
    bool renaming = false;
    float lastValue;
    std::unique_ptr<FloatSliderView> bar;
    std::unique_ptr<juce::TextEditor> field;
    Debouncer highlightReset;
    ModelObserver observer { *this };
};

} // namespace qv
