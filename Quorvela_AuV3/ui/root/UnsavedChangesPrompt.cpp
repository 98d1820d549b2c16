/*
 * Covers its parent with a dark layer and a centred sheet that asks what to do with unsaved work.
 * Clicks and keys end in the same onChoice callback, which receives one of three choices; the
 * prompt neither saves nor closes anything itself. Keys arrive through keyPressed() or through
 * windowKeys, which is switched on and off with the prompt's visibility, and both lead to
 * handleKey(). The sheet takes over the label and buttons, while raw pointers to them serve the
 * accessors.
 */
#include "ui/root/UnsavedChangesPrompt.h"

#include "ui/controls/SheetModalView.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/Theme.h"

#include <vector>

namespace qv {

namespace {

// How much the cover darkens the window behind the sheet.
constexpr float coverOpacity = 0.35f;

// "Cancel" and "Discard" share one quiet look; "Save" is filled with the accent.
juce::Colour quietButtonColour()
{
    return Theme::darker (Theme::named (NamedColour::foreground), 0.2f);
}

std::unique_ptr<StyledButton> promptButton (const char* text, ButtonStyle style, std::function<void()> action)
{
    // The button is given its ideal size now, because the row's free width is worked out from the
    // button widths.
    auto button = std::make_unique<StyledButton> (ButtonLabel { text, {} }, std::move (style), std::move (action));
    button->setSize (button->getIdealWidth(), button->getIdealHeight());
    return button;
}

} // namespace

// An empty savedName stands for a project that was never saved; a name such as Demo gives "Project
// Demo contains unsaved changes".
std::string UnsavedChangesPrompt::message (const std::optional<std::string>& savedName)
{
    if (savedName.has_value())
        return "Project " + *savedName + " contains unsaved changes";
    return "New project is unsaved";
}

UnsavedChangesPrompt::UnsavedChangesPrompt (const std::string& messageText, std::function<void (Choice)> chosen)
    : onChoice (std::move (chosen)),
      windowKeys (*this, [this] (const juce::KeyPress& key) { return handleKey (key); })
{
    // Builds a click handler for one choice. The choice is copied into it, so it does not refer to
    // this constructor's locals.
    const auto choose = [this] (Choice choice)
    {
        return [this, choice]
        {
            if (onChoice)
                onChoice (choice);
        };
    };

    auto label = std::make_unique<juce::Label> (juce::String(), juce::String::fromUTF8 (messageText.c_str()));
    label->setColour (juce::Label::textColourId, SheetModalView::bodyTextColour());
    label->setFont (Theme::font (TextStyle::body));
    label->setBorderSize ({});
    label->setMinimumHorizontalScale (1.0f);
    label->setSize (0, juce::roundToInt (Theme::font (TextStyle::body).getHeight()) + 4);
    // Taken before the label moves into the sheet; messageText() reads through it later, so it is
    // valid only while the sheet keeps the label.
    messageLabel = label.get();

    auto cancel = promptButton ("Cancel", ButtonBaseStyle { quietButtonColour(), false }, choose (Choice::cancel));
    auto discard = promptButton ("Discard", ButtonBaseStyle { quietButtonColour(), false }, choose (Choice::discard));
    auto save = promptButton ("Save", ButtonBaseStyleFilled { Theme::accent(), Theme::named (NamedColour::foreground), false },
                              choose (Choice::save));
    cancelButton = cancel.get();
    discardButton = discard.get();
    saveButton = save.get();

    // "Cancel" on the leading edge, "Discard" and "Save" on the trailing one: the free width of
    // the row goes between them.
    const auto rowWidth = SheetModalView::width - 2 * SheetModalView::inset;
    // Four items in the row, counting the spacer, have three gaps. In a row of 400 with buttons of
    // 80, 90 and 70 and a spacing of 10, 270 is taken and the spacer gets 130; when the buttons
    // need more than the row, it gets 0.
    const auto taken = cancel->getWidth() + discard->getWidth() + save->getWidth() + 3 * SheetModalView::buttonSpacing;
    auto spacer = std::make_unique<juce::Component>();
    spacer->setSize (std::max (0, rowWidth - taken), 1);
    spacer->setInterceptsMouseClicks (false, false);

    std::vector<std::unique_ptr<juce::Component>> body;
    body.push_back (std::move (label));
    std::vector<std::unique_ptr<juce::Component>> buttons;
    buttons.push_back (std::move (cancel));
    buttons.push_back (std::move (spacer));
    buttons.push_back (std::move (discard));
    buttons.push_back (std::move (save));
    panel = std::make_unique<SheetModalView> (title, sheetHeight, std::move (body), std::move (buttons));
    addAndMakeVisible (*panel);

    setWantsKeyboardFocus (true);
    setOpaque (false);
}

UnsavedChangesPrompt::~UnsavedChangesPrompt()
{
    // Switched off while the members that handleKey() uses still exist.
    windowKeys.update (false);
}

juce::String UnsavedChangesPrompt::messageText() const
{
    return messageLabel->getText();
}

StyledButton& UnsavedChangesPrompt::button (Choice choice) noexcept
{
    // The save case leaves the switch for the return below, so the function returns a button on
    // every path.
    switch (choice)
    {
        case Choice::cancel: return *cancelButton;
        case Choice::discard: return *discardButton;
        case Choice::save: break;
    }
    return *saveButton;
}

void UnsavedChangesPrompt::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (coverOpacity));
}

void UnsavedChangesPrompt::resized()
{
    // The sheet keeps the size it was built with; only its position follows the window.
    panel->setBounds (getLocalBounds().withSizeKeepingCentre (panel->getWidth(), panel->getHeight()));
}

bool UnsavedChangesPrompt::keyPressed (const juce::KeyPress& key)
{
    return handleKey (key);
}

// Needed besides visibilityChanged(): a prompt that is already visible when it gains or loses a
// parent gets no visibility change.
void UnsavedChangesPrompt::parentHierarchyChanged()
{
    windowKeys.update (isVisible());
}

void UnsavedChangesPrompt::visibilityChanged()
{
    windowKeys.update (isVisible());
}

// Return means save and Escape means cancel, whatever modifiers are held, since only the key code
// is compared. Discard has no key and takes a click.
bool UnsavedChangesPrompt::handleKey (const juce::KeyPress& key)
{
    // A prompt that is hidden but not yet destroyed must not answer a second time, so its keys are
    // left for others.
    if (! isShowing())
        return false;
    // Answered before the next event is handled, so a key followed by another request (a second
    // close of the window) meets the prompt already gone.
    const auto choice = key.isKeyCode (juce::KeyPress::returnKey)   ? std::optional (Choice::save)
                        : key.isKeyCode (juce::KeyPress::escapeKey) ? std::optional (Choice::cancel)
                                                                    : std::nullopt;
    if (! choice.has_value())
        return false;
    // No member is used after this call, in which the owner may already take the prompt down. The
    // key counts as handled even without a callback.
    if (onChoice)
        onChoice (*choice);
    return true;
}

} // namespace qv
