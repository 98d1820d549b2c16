#include "ui/controls/ComboBox.h"

namespace qv {

ComboBox::ComboBox (std::vector<std::string> items, Binding<std::string> boundText)
{
    box.setEditableText (true);
    // The field reports through one change callback: a chosen suggestion, or typing that ended.
    box.onChange = [this]
    {
        if (ignoreSelectionChanges)
            return;
        if (const auto id = box.getSelectedId(); id > 0)
            selectionDidChange (id - 1);
        else
            textDidEndEditing (box.getText());
    };
    addAndMakeVisible (box);
    setSize (160, height);
    update (std::move (items), std::move (boundText));
}

void ComboBox::update (std::vector<std::string> items, Binding<std::string> boundText)
{
    choices = std::move (items);
    text = std::move (boundText);
    observer.reset();
    observer.observe (text, [this] { show(); });
    show();
}

void ComboBox::show()
{
    ignoreSelectionChanges = true;
    box.clear (juce::dontSendNotification);
    // An item's id is its place in the list plus one; the field cannot list an empty text.
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (! choices[i].empty())
            box.addItem (juce::String::fromUTF8 (choices[i].c_str()), static_cast<int> (i) + 1);
    // Selects the first suggestion equal to the text, none when no item equals it.
    box.setText (juce::String::fromUTF8 (text().c_str()), juce::dontSendNotification);
    ignoreSelectionChanges = false;
}

void ComboBox::selectionDidChange (int index)
{
    if (ignoreSelectionChanges || index < 0 || static_cast<std::size_t> (index) >= choices.size())
        return;
    write (juce::String::fromUTF8 (choices[static_cast<std::size_t> (index)].c_str()));
}

void ComboBox::textDidEndEditing (const juce::String& typed)
{
    write (typed);
}

void ComboBox::write (const juce::String& value)
{
    const auto newText = value.toStdString();
    if (newText != text())
        text.set (newText);
}

void ComboBox::resized()
{
    box.setBounds (getLocalBounds());
}

} // namespace qv
