/*
 * Couples a JUCE label to a bound string in both directions: keystrokes reach the binding through
 * the handler that editorShown() puts on the field, and a change of the binding comes back through
 * showText().
 */
#include "ui/project/RenamableTextView.h"

namespace qv {

RenamableTextView::RenamableTextView (Binding<std::string> text, int tapsToRename, bool alignLeft)
    : binding (std::move (text)), taps (tapsToRename)
{
    setJustificationType (alignLeft ? juce::Justification::centredLeft : juce::Justification::centred);
    // A count other than 1 or 2 turns both click ways off, leaving setRenaming() to open the
    // field. The last false means that losing focus keeps the typed text.
    setEditable (taps == 1, taps == 2, false);
    // A long name is cut short instead of being squeezed narrower.
    setMinimumHorizontalScale (1.0f);
    observer.observe (binding, [this] { showText(); });
    showText();
}

RenamableTextView::~RenamableTextView() = default;

void RenamableTextView::showText()
{
    const auto text = juce::String::fromUTF8 (binding().c_str());
    if (auto* editor = getCurrentTextEditor(); editor != nullptr && editor->getText() != text)
        editor->setText (text, false);
    setText (text, juce::dontSendNotification);
}

void RenamableTextView::setRenaming (bool renaming)
{
    // Asking for the state it is already in neither reopens nor closes the field.
    if (renaming == isRenaming())
        return;
    if (renaming)
        showEditor();
    else
        hideEditor (false);
}

void RenamableTextView::editorShown (juce::TextEditor* editor)
{
    editor->setTextToShowWhenEmpty ("Name", juce::Colours::grey);
    editor->setJustification (getJustificationType());
    editor->onTextChange = [this, editor] { binding.set (editor->getText().toStdString()); };
    editor->grabKeyboardFocus();
}

void RenamableTextView::editorAboutToBeHidden (juce::TextEditor* editor)
{
    editor->onTextChange = nullptr;
    // Called after the field has gone.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<RenamableTextView> (this)]
    {
        if (safe != nullptr && safe->onUpdate)
            safe->onUpdate();
    });
}

void RenamableTextView::textWasEdited()
{
    binding.set (getText().toStdString());
}

} // namespace qv
