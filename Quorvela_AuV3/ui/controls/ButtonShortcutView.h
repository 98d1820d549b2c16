#pragma once

#include "ui/controls/WindowKeyListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>
#include <vector>

namespace qv {

// A titled button over its key command (command symbol and "+", shift symbol and "+", the key in
// capitals, dimmed). Clicking or pressing the key command while the view is on screen runs the
// action directly. Command is the platform's command modifier (Ctrl on Linux). Message thread.
class ButtonShortcutView : public juce::Button
{
public:
    ButtonShortcutView (std::string text, juce::juce_wchar character, bool isCommand, bool isShift, std::function<void()> fn);
    ~ButtonShortcutView() override;

    // One piece of the key-command row: a symbol name or a text.
    struct RowPart
    {
        bool isSymbol = false;
        std::string content;
        bool operator== (const RowPart&) const = default;
    };
    // The key-command row, in order.
    std::vector<RowPart> keyRow() const;
    // The key press the view answers: the character with exactly the chosen modifiers.
    juce::KeyPress shortcut() const;
    // Runs the action when the key press is the shortcut; returns whether it was.
    bool handleKey (const juce::KeyPress& key);
    // Whether the view is listening for its key command on its top-level component.
    bool isListening() const noexcept { return keys.target() != nullptr; }

    int getIdealWidth() const;
    int getIdealHeight() const;

protected:
    void paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;
    void clicked() override;
    void parentHierarchyChanged() override;
    void visibilityChanged() override;

private:
    void updateListening();

    std::string title;
    juce::juce_wchar key;
    bool command;
    bool shift;
    std::function<void()> action;
    WindowKeyListener keys { *this, [this] (const juce::KeyPress& pressed) { return isShowing() && handleKey (pressed); } };
};

} // namespace qv
