#include "ui/panels/ModMacroView.h"

#include "ui/controls/FloatSliderView.h"
#include "values/ModMacro.h"

namespace qv {

ModMacroView::ModMacroView (std::shared_ptr<ModMacro> macro, bool renamable, const ControlEnvironment& environment)
    : shown (std::move (macro)), canRename (renamable), lastValue (shown->value())
{
    bar = std::make_unique<FloatSliderView> (shown->name(), bindObserved<float> (shown, &ModMacro::value, &ModMacro::setValue),
                                             true, environment, false);
    // The whole view hears the slider's double clicks, so a double click anywhere renames.
    bar->addMouseListener (this, false);
    addAndMakeVisible (*bar);
    observer.observe (*shown, [this] { valueChanged(); });
    setSize (maximumWidth, bar->getHeight());
}

ModMacroView::~ModMacroView()
{
    bar->removeMouseListener (this);
    highlightReset.cancel ("mods-" + shown->name());
}

void ModMacroView::valueChanged()
{
    bar->setText (shown->name());
    // The macro announces name changes too; only a new value lights the slider.
    if (shown->value() == lastValue)
        return;
    lastValue = shown->value();
    if (! active)
    {
        active = true;
        bar->setActive (true);
    }
    highlightReset.debounce ("mods-" + shown->name(), highlightTime, [safe = juce::Component::SafePointer<ModMacroView> (this)]
    {
        if (safe == nullptr)
            return;
        safe->active = false;
        safe->bar->setActive (false);
    });
}

void ModMacroView::mouseDoubleClick (const juce::MouseEvent&)
{
    startRenaming();
}

void ModMacroView::startRenaming()
{
    if (! canRename || renaming)
        return;
    renaming = true;
    field = std::make_unique<juce::TextEditor> ("Name");
    field->setTextToShowWhenEmpty ("Name", juce::Colours::grey);
    field->setJustification (juce::Justification::centred);
    // The slider's label shows the name as it is typed; the field's own text stays invisible.
    field->setColour (juce::TextEditor::textColourId, juce::Colours::black.withAlpha (0.0f));
    field->setText (juce::String::fromUTF8 (shown->name().c_str()), juce::dontSendNotification);
    field->addListener (this);
    addAndMakeVisible (*field);
    resized();
    // The field takes the focus once it is on screen.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<juce::TextEditor> (field.get())]
    {
        if (safe != nullptr && safe->isShowing())
            safe->grabKeyboardFocus();
    });
}

void ModMacroView::submitRename()
{
    if (! renaming)
        return;
    renaming = false;
    // From the message loop: Return arrives inside the field's own key handling.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<ModMacroView> (this)]
    {
        if (safe != nullptr && ! safe->renaming)
            safe->field.reset();
    });
    if (field != nullptr)
        field->setVisible (false);
}

void ModMacroView::textEditorTextChanged (juce::TextEditor& editor)
{
    // Every edit as it is, an empty name too.
    shown->setName (editor.getText().toStdString());
}

void ModMacroView::textEditorReturnKeyPressed (juce::TextEditor&)
{
    submitRename();
}

void ModMacroView::resized()
{
    bar->setBounds (getLocalBounds());
    if (field != nullptr)
        field->setBounds (getLocalBounds());
}

} // namespace qv
