#pragma once

#include "ui/controls/ButtonStyles.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <string>

namespace qv {

// What a button shows: a text (drawn upper-cased by the styles), an icon by symbol name, or both
// (icon first).
struct ButtonLabel
{
    std::string text;
    std::string icon;

    bool operator== (const ButtonLabel&) const = default;
};

// A button dressed by one of the seven styles: margins, caption font in bold and upper case,
// background, outline, clip and the white press flash (0.1 s ease-out; none for the add style).
// Clicking runs the action. Message thread.
class StyledButton : public juce::Button
{
public:
    StyledButton (ButtonLabel label, ButtonStyle style, std::function<void()> action = {});
    ~StyledButton() override;

    void setStyle (ButtonStyle newStyle);
    const ButtonStyle& style() const noexcept { return currentStyle; }
    void setLabel (ButtonLabel newLabel);
    const ButtonLabel& label() const noexcept { return currentLabel; }
    void setAction (std::function<void()> newAction) { action = std::move (newAction); }

    // The size the style gives the label: a block style still reports its content width here and
    // takes whatever width its parent lays out.
    int getIdealWidth() const;
    int getIdealHeight() const;
    // Whether the style fills the width it is offered.
    bool fillsWidth() const noexcept;

    // The opacity of the press flash as drawn now, 0 to 0.1.
    float pressFlash() const noexcept;

protected:
    void paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;
    void clicked() override;
    void buttonStateChanged() override;

private:
    class Flash;
    ButtonLabel currentLabel;
    ButtonStyle currentStyle;
    std::function<void()> action;
    std::unique_ptr<Flash> flash;
};

} // namespace qv
