#pragma once

#include "ui/controls/ButtonStyles.h"
#include "ui/controls/ModalCover.h"
#include "ui/controls/WindowKeyListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv {

class SheetModalView;
class StyledButton;

// A sheet over a dimmed cover that keeps clicks from the views beneath, spread over the top-level
// component of the view that presents it. Return and Escape run the sheet's default and cancel
// actions wherever the keyboard focus is in that window (a focused text field answers them
// first). Its owner holds it and takes it down with close. Message thread.
class ModalSheet final : public ModalCover
{
public:
    ModalSheet (std::unique_ptr<SheetModalView> sheet, std::function<void()> onReturn, std::function<void()> onEscape);
    ~ModalSheet() override;

    SheetModalView& sheet() noexcept;

    // Takes the sheet down at once and lets it go once the event that closed it is over (a sheet
    // may close from inside one of its own buttons).
    static void close (std::unique_ptr<ModalSheet>& sheet);
    // Takes the sheet down at once and for good: hidden, out of its window, answering nothing.
    void takeDown();

    // Covers the whole top-level component of the view (the view itself when it has no parent).
    void presentOver (juce::Component& view);

    // A destructive command's confirmation: the title, a message when there is one, "Cancel"
    // (also Escape) and the destructive button (also Return, the default action).
    static std::unique_ptr<ModalSheet> confirmation (const std::string& title, const std::string& message,
                                                     const std::string& destructiveText, std::function<void()> onCancel,
                                                     std::function<void()> onConfirm);
    // The sheet's buttons in order, flexible spaces left out.
    std::vector<StyledButton*> buttons();

    void parentHierarchyChanged() override;
    void visibilityChanged() override;
    // The same keys when the sheet itself has the focus.
    bool keyPressed (const juce::KeyPress& key) override;

    // The text of a sheet's body line, in the sheet's body look, one line high.
    static std::unique_ptr<juce::Label> bodyLine (const std::string& text);
    // A button sized to its label.
    static std::unique_ptr<StyledButton> sizedButton (const std::string& text, ButtonStyle style,
                                                      std::function<void()> action);
    // A flexible space that pushes the buttons after it to the row's trailing edge.
    static std::unique_ptr<juce::Component> buttonRowSpace (int usedWidth);

private:
    bool handleKey (const juce::KeyPress& key);

    std::function<void()> returnAction;
    std::function<void()> escapeAction;
    WindowKeyListener windowKeys;
};

} // namespace qv
