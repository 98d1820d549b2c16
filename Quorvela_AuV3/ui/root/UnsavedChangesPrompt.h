#pragma once

#include "ui/controls/WindowKeyListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qv {

class SheetModalView;
class StyledButton;

// The question asked before an open project with unsaved work is closed: a sheet titled "Save
// before closing?", 150 high, with a line on the project and the buttons "Cancel", "Discard" and
// "Save", over a dimmed cover that keeps clicks from the views beneath. Return chooses "Save" and
// Escape "Cancel", wherever the keyboard focus is in the window. It reports the choice and leaves
// what follows to its owner. Message thread.
class UnsavedChangesPrompt final : public juce::Component
{
public:
    enum class Choice
    {
        cancel,  // keep the project open as it is
        discard, // close it without writing anything
        save     // write it, then close it
    };

    static constexpr const char* title = "Save before closing?";
    static constexpr int sheetHeight = 150;

    // "Project <name> contains unsaved changes" for a project saved under a name, "New project is
    // unsaved" for one never saved.
    static std::string message (const std::optional<std::string>& savedName);

    UnsavedChangesPrompt (const std::string& messageText, std::function<void (Choice)> chosen);
    ~UnsavedChangesPrompt() override;

    juce::String messageText() const;
    StyledButton& button (Choice choice) noexcept;
    SheetModalView& sheet() noexcept { return *panel; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void parentHierarchyChanged() override;
    void visibilityChanged() override;

private:
    bool handleKey (const juce::KeyPress& key);

    std::function<void (Choice)> onChoice;
    juce::Label* messageLabel = nullptr;
    StyledButton* cancelButton = nullptr;
    StyledButton* discardButton = nullptr;
    StyledButton* saveButton = nullptr;
    std::unique_ptr<SheetModalView> panel;
    WindowKeyListener windowKeys;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UnsavedChangesPrompt)
};

} // namespace qv
