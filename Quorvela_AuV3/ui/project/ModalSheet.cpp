/*
 * Builds and runs a modal sheet: a panel on a cover that fills the top-level component of the view
 * presenting it. presentOver adds the sheet there, which turns on the window key listening, and
 * Return and Escape then reach handleKey, from that listener or from the sheet's own keyPressed.
 * close takes the sheet down at once and leaves its deletion to a later message. The static
 * helpers make the buttons, the spacer and the text line from which confirmation puts its sheet
 * together.
 */
#include "ui/project/ModalSheet.h"

#include "ui/controls/SheetModalView.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/Theme.h"

namespace qv {

namespace {

constexpr double confirmationHeight = 150.0;

// Clears the callbacks of text editors at any depth, since a field may sit inside another
// component. The callbacks may refer to the sheet's owner, which can be gone before the sheet is
// deleted.
void silenceFields (juce::Component& component)
{
    for (auto* child : component.getChildren())
    {
        if (auto* field = dynamic_cast<juce::TextEditor*> (child))
        {
            field->onTextChange = nullptr;
            field->onReturnKey = nullptr;
            field->onEscapeKey = nullptr;
            field->onFocusLost = nullptr;
        }
        silenceFields (*child);
    }
}

} // namespace

ModalSheet::ModalSheet (std::unique_ptr<SheetModalView> sheet, std::function<void()> onReturn, std::function<void()> onEscape)
    : ModalCover (std::move (sheet)),
      returnAction (std::move (onReturn)),
      escapeAction (std::move (onEscape)),
      windowKeys (*this, [this] (const juce::KeyPress& key) { return handleKey (key); })
{
    setWantsKeyboardFocus (true);
}

ModalSheet::~ModalSheet()
{
    windowKeys.update (false);
}

void ModalSheet::presentOver (juce::Component& view)
{
    auto* host = view.getTopLevelComponent();
    // Joining the host calls parentHierarchyChanged with the sheet already visible, which starts
    // the key listening.
    host->addAndMakeVisible (this);
    setBounds (host->getLocalBounds());
    toFront (true);
}

// A null pointer is left alone, and the move below leaves the owner's pointer null, so a second
// call does nothing. The message holds the sheet in a shared_ptr because callAsync takes a
// std::function, whose target must be copyable.
void ModalSheet::close (std::unique_ptr<ModalSheet>& sheet)
{
    if (sheet == nullptr)
        return;
    sheet->takeDown();
    // The sheet may be closing from inside one of its own buttons: it goes once that returns.
    juce::MessageManager::callAsync ([closing = std::shared_ptr<ModalSheet> (std::move (sheet))] {});
}

void ModalSheet::takeDown()
{
    windowKeys.update (false);
    setVisible (false);
    // Its owner may go first: a closed sheet answers nothing, neither a click of its buttons
    // already on its way (disabled buttons drop them) nor its fields' keys.
    setEnabled (false);
    returnAction = nullptr;
    escapeAction = nullptr;
    silenceFields (*this);
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}

std::unique_ptr<StyledButton> ModalSheet::sizedButton (const std::string& text, ButtonStyle style, std::function<void()> action)
{
    auto button = std::make_unique<StyledButton> (ButtonLabel { text, {} }, std::move (style), std::move (action));
    button->setSize (button->getIdealWidth(), button->getIdealHeight());
    return button;
}

std::unique_ptr<juce::Component> ModalSheet::buttonRowSpace (int usedWidth)
{
    const auto rowWidth = SheetModalView::width - 2 * SheetModalView::inset;
    auto space = std::make_unique<juce::Component>();
    // An overfull row gives a width of 0, not a negative one: in a row 300 wide, 220 used leaves
    // 80 and 320 used leaves 0.
    space->setSize (std::max (0, rowWidth - usedWidth), 1);
    space->setInterceptsMouseClicks (false, false);
    return space;
}

std::unique_ptr<juce::Label> ModalSheet::bodyLine (const std::string& text)
{
    auto label = std::make_unique<juce::Label> (juce::String(), juce::String::fromUTF8 (text.c_str()));
    label->setColour (juce::Label::textColourId, SheetModalView::bodyTextColour());
    label->setFont (Theme::font (TextStyle::body));
    label->setBorderSize ({});
    label->setMinimumHorizontalScale (1.0f);
    // The width stays 0 until the label is laid out; the height is the rounded font height plus 4,
    // so 17 gives 21.
    label->setSize (0, juce::roundToInt (Theme::font (TextStyle::body).getHeight()) + 4);
    return label;
}

std::unique_ptr<ModalSheet> ModalSheet::confirmation (const std::string& title, const std::string& message,
                                                      const std::string& destructiveText, std::function<void()> onCancel,
                                                      std::function<void()> onConfirm)
{
    // The actions are copied into the buttons and moved into the sheet at the end, so a key and
    // its button run the same action.
    auto cancel = sizedButton ("Cancel", ButtonBaseStyle { Theme::darker (Theme::named (NamedColour::foreground), 0.2f), false }, onCancel);
    auto confirm = sizedButton (destructiveText, ButtonBaseStyleFilled { Theme::system (SystemColour::pink), Theme::named (NamedColour::foreground), false },
                                onConfirm);
    // Two spacings, as the spacer stands between the buttons: widths of 60 and 80 with a spacing
    // of 10 make 160.
    const auto used = cancel->getWidth() + confirm->getWidth() + 2 * SheetModalView::buttonSpacing;

    std::vector<std::unique_ptr<juce::Component>> body;
    if (! message.empty())
        body.push_back (bodyLine (message));
    std::vector<std::unique_ptr<juce::Component>> buttons;
    buttons.push_back (std::move (cancel));
    buttons.push_back (buttonRowSpace (used));
    buttons.push_back (std::move (confirm));
    return std::make_unique<ModalSheet> (std::make_unique<SheetModalView> (title, confirmationHeight, std::move (body), std::move (buttons)),
                                         std::move (onConfirm), std::move (onCancel));
}

// Spacers are plain components and fail the cast. The buttons belong to the sheet, so the pointers
// must not outlive it.
std::vector<StyledButton*> ModalSheet::buttons()
{
    std::vector<StyledButton*> found;
    for (auto* child : sheet().getChildren())
        if (auto* button = dynamic_cast<StyledButton*> (child))
            found.push_back (button);
    return found;
}

SheetModalView& ModalSheet::sheet() noexcept
{
    // Made from a sheet, so the cover's panel is one.
    return static_cast<SheetModalView&> (panel());
}

// Listening needs both a parent and visibility, and either can change first, so visibilityChanged
// makes the same test.
void ModalSheet::parentHierarchyChanged()
{
    windowKeys.update (isVisible() && getParentComponent() != nullptr);
}

void ModalSheet::visibilityChanged()
{
    windowKeys.update (isVisible() && getParentComponent() != nullptr);
}

bool ModalSheet::keyPressed (const juce::KeyPress& key)
{
    return handleKey (key);
}

// Returns false for a key it has no action for, which leaves that key to others.
bool ModalSheet::handleKey (const juce::KeyPress& key)
{
    if (! isVisible() || getParentComponent() == nullptr)
        return false;
    if (key.isKeyCode (juce::KeyPress::returnKey) && returnAction)
    {
        returnAction();
        return true;
    }
    if (key.isKeyCode (juce::KeyPress::escapeKey) && escapeAction)
    {
        escapeAction();
        return true;
    }
    return false;
}

} // namespace qv
