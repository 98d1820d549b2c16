/*
 * Draws a title over its key command and runs one action from a click or a matching key press.
 * keyRow describes the command row once, for both measuring and painting, while shortcut builds
 * the key press that handleKey compares with. Listening follows visibility: parent and visibility
 * changes both end in updateListening, and the key callback checks isShowing again before it
 * passes a press on.
 */
#include "ui/controls/ButtonShortcutView.h"

#include "ui/controls/Icons.h"
#include "ui/controls/OptionalColorModifier.h"
#include "ui/controls/Theme.h"

#include <cmath>

namespace qv {
namespace {

constexpr float rowSpacing = 2.0f;
constexpr float stackSpacing = 4.0f;

juce::Font titleFont() { return Theme::font (TextStyle::body); }
juce::Font rowFont() { return Theme::font (TextStyle::caption); }

float symbolSize() { return rowFont().getHeight(); }

float partWidth (const ButtonShortcutView::RowPart& part)
{
    return part.isSymbol ? symbolSize() : rowFont().getStringWidthFloat (juce::String::fromUTF8 (part.content.c_str()));
}

float rowWidth (const std::vector<ButtonShortcutView::RowPart>& row)
{
    float width = 0.0f;
    for (const auto& part : row)
        width += partWidth (part);
    // Gaps lie only between parts, so five parts add 4 x 2 = 8. The max keeps an empty row from
    // wrapping the unsigned size below zero.
    return width + rowSpacing * static_cast<float> (std::max<std::size_t> (row.size(), 1) - 1);
}

} // namespace

ButtonShortcutView::ButtonShortcutView (std::string titleText, juce::juce_wchar character, bool isCommand, bool isShift,
                                        std::function<void()> fn)
    : juce::Button (juce::String::fromUTF8 (titleText.c_str())),
      title (std::move (titleText)),
      key (character),
      command (isCommand),
      shift (isShift),
      action (std::move (fn))
{
    // The ideal width is measured from keyRow, so key, command and shift must be set by now.
    setSize (getIdealWidth(), getIdealHeight());
}

ButtonShortcutView::~ButtonShortcutView() = default;

std::vector<ButtonShortcutView::RowPart> ButtonShortcutView::keyRow() const
{
    std::vector<RowPart> row;
    if (command)
    {
        row.push_back ({ true, "command" });
        row.push_back ({ false, "+" });
    }
    if (shift)
    {
        row.push_back ({ true, "shift" });
        row.push_back ({ false, "+" });
    }
    row.push_back ({ false, juce::String::charToString (key).toUpperCase().toStdString() });
    return row;
}

juce::KeyPress ButtonShortcutView::shortcut() const
{
    int modifiers = 0;
    if (command)
        modifiers |= juce::ModifierKeys::commandModifier;
    if (shift)
        modifiers |= juce::ModifierKeys::shiftModifier;
    return juce::KeyPress (static_cast<int> (key), juce::ModifierKeys (modifiers), key);
}

bool ButtonShortcutView::handleKey (const juce::KeyPress& pressed)
{
    // Only these modifiers are compared, so mouse button flags in the raw value do not matter. The
    // match is exact: if only command is wanted, command with shift is refused.
    constexpr int keyFlags = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier
                           | juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier;
    const auto wanted = shortcut();
    if ((pressed.getModifiers().getRawFlags() & keyFlags) != (wanted.getModifiers().getRawFlags() & keyFlags))
        return false;
    // Letters match in either case: with shift held the key arrives as its capital.
    const auto lower = [] (int code) { return code < 256 ? static_cast<int> (juce::CharacterFunctions::toLowerCase (static_cast<juce::juce_wchar> (code))) : code; };
    // Codes from 256 up are compared unchanged. 'S' (83) and 's' (115) both compare as 115.
    if (lower (pressed.getKeyCode()) != lower (wanted.getKeyCode()))
        return false;
    if (action)
        action();
    // Also true when there is no action, because the result says whether the key matched.
    return true;
}

int ButtonShortcutView::getIdealWidth() const
{
    const auto titleWidth = titleFont().getStringWidthFloat (getButtonText());
    // The wider of the two lines decides, rounded up so the whole-pixel size is not narrower than
    // the measured text.
    return static_cast<int> (std::ceil (std::max (titleWidth, rowWidth (keyRow()))));
}

int ButtonShortcutView::getIdealHeight() const
{
    return static_cast<int> (std::ceil (titleFont().getHeight() + stackSpacing + rowFont().getHeight()));
}

void ButtonShortcutView::paintButton (juce::Graphics& g, bool, bool isButtonDown)
{
    const auto colour = inheritedForeground (*this).withMultipliedAlpha (isButtonDown ? 0.6f : 1.0f);
    auto bounds = getLocalBounds().toFloat();
    const auto contentHeight = titleFont().getHeight() + stackSpacing + rowFont().getHeight();
    // Centres title and row as one block when the component is taller than its content; the cuts
    // from the top below start at this block's edge.
    bounds = bounds.withSizeKeepingCentre (bounds.getWidth(), contentHeight);

    g.setColour (colour);
    g.setFont (titleFont());
    g.drawText (getButtonText(), bounds.removeFromTop (titleFont().getHeight()), juce::Justification::centred, false);
    bounds.removeFromTop (stackSpacing);

    const auto row = keyRow();
    // Multiplies with the press dimming: the row has 0.5 of the inherited alpha at rest and 0.6 x
    // 0.5 = 0.3 while pressed.
    const auto rowColour = colour.withMultipliedAlpha (0.5f);
    auto area = bounds.withSizeKeepingCentre (rowWidth (row), bounds.getHeight());
    g.setFont (rowFont());
    for (const auto& part : row)
    {
        // Pieces come off the left in keyRow order, with the same widths and gaps that rowWidth
        // added up for the centred area.
        const auto piece = area.removeFromLeft (partWidth (part));
        if (part.isSymbol)
            Icons::draw (g, part.content, piece.withSizeKeepingCentre (symbolSize(), symbolSize()), rowColour);
        else
        {
            g.setColour (rowColour);
            g.drawText (juce::String::fromUTF8 (part.content.c_str()), piece.expanded (1.0f, 0.0f), juce::Justification::centred, false);
        }
        area.removeFromLeft (rowSpacing);
    }
}

void ButtonShortcutView::clicked()
{
    if (action)
        action();
}

void ButtonShortcutView::parentHierarchyChanged()
{
    // A new parent can change both the top-level component and whether the view is showing.
    updateListening();
}

void ButtonShortcutView::visibilityChanged()
{
    updateListening();
}

void ButtonShortcutView::updateListening()
{
    // Listens on the top-level component while the view is on screen there, so the key command
    // works wherever the focus is inside the window.
    keys.update (isShowing());
}

} // namespace qv
