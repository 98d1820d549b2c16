/*
 * Assembles the save sheet and carries out its two outcomes. Typing renames the live chain, so
 * saving has only to copy and write it, while cancelling has to restore the name recorded at
 * construction. Both outcomes end in the close callback, which a failed copy or write does not
 * reach.
 */
#include "ui/project/ChainSaveView.h"

#include "project/Chain.h"
#include "project/ChainPreset.h"
#include "project/ChainPresetFiles.h"
#include "project/SavedChainsManager.h"
#include "ui/controls/SheetModalView.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/Theme.h"
#include "ui/project/ModalSheet.h"

namespace qv {

namespace {

constexpr int fieldHeight = 24;

} // namespace

ChainSaveView::Writer ChainSaveView::defaultWriter()
{
    return [] (const ChainPreset& preset) { return ChainPresetFiles::writeChainPreset (preset, std::nullopt); };
}

// The starting name is read through the member chain, not the moved-from argument; this works
// because chain is declared, and so initialised, before nameBefore.
ChainSaveView::ChainSaveView (std::shared_ptr<Chain> saved, std::shared_ptr<SavedChainsManager> savedChains,
                              std::function<void()> closed, Writer write)
    : chain (std::move (saved)),
      library (std::move (savedChains)),
      onClose (std::move (closed)),
      writer (std::move (write)),
      nameBefore (chain->name().get())
{
    auto nameField = std::make_unique<juce::TextEditor>();
    nameField->setTextToShowWhenEmpty ("Name", juce::Colours::grey);
    // The false suppresses the change message, so filling in the present name does not count as a
    // rename.
    nameField->setText (juce::String::fromUTF8 (nameBefore.c_str()), false);
    nameField->setSize (0, fieldHeight);
    nameField->onTextChange = [this] { chain->setName (name->getText().toStdString()); };
    nameField->onReturnKey = [this] { save(); };
    nameField->onEscapeKey = [this] { cancel(); };
    // The raw pointer is taken before ownership moves into the sheet's body, and is good only
    // while the sheet holds the field. The same goes for the switch, the error line and both
    // buttons.
    name = nameField.get();

    auto divider = std::make_unique<juce::Component>();
    divider->setSize (0, 1);
    // The divider is only a one-point spacer, so clicks pass through it.
    divider->setInterceptsMouseClicks (false, false);

    auto layerToggle = std::make_unique<juce::ToggleButton> ("Layer?");
    layerToggle->setSize (0, fieldHeight);
    layer = layerToggle.get();

    auto errorLine = ModalSheet::bodyLine ("");
    errorLine->setColour (juce::Label::textColourId, Theme::system (SystemColour::red));
    errorLine->setVisible (false);
    error = errorLine.get();

    auto cancelButtonMade = ModalSheet::sizedButton ("Cancel", ButtonBaseStyle { Theme::darker (Theme::named (NamedColour::foreground), 0.2f), false },
                                                     [this] { cancel(); });
    auto saveButtonMade = ModalSheet::sizedButton ("Save Chain", ButtonBaseStyleFilled { Theme::accent(), Theme::named (NamedColour::foreground), false },
                                                   [this] { save(); });
    cancelling = cancelButtonMade.get();
    saving = saveButtonMade.get();
    // The row holds button, space, button: the space gets what is left after both button widths
    // and the two gaps between the three items.
    const auto used = cancelButtonMade->getWidth() + saveButtonMade->getWidth() + 2 * SheetModalView::buttonSpacing;

    std::vector<std::unique_ptr<juce::Component>> body;
    body.push_back (ModalSheet::bodyLine ("Chain Name"));
    body.push_back (std::move (nameField));
    body.push_back (std::move (divider));
    body.push_back (std::move (layerToggle));
    body.push_back (ModalSheet::bodyLine (note));
    body.push_back (std::move (errorLine));
    std::vector<std::unique_ptr<juce::Component>> buttons;
    buttons.push_back (std::move (cancelButtonMade));
    buttons.push_back (ModalSheet::buttonRowSpace (used));
    buttons.push_back (std::move (saveButtonMade));

    modal = std::make_unique<ModalSheet> (std::make_unique<SheetModalView> (title, height, std::move (body), std::move (buttons)),
                                          [this] { save(); }, [this] { cancel(); });
}

ChainSaveView::~ChainSaveView()
{
    ModalSheet::close (modal);
}

std::string ChainSaveView::errorText() const
{
    // Visibility is the failure flag: the line is built hidden, and each failing path of save()
    // fills it in and shows it.
    return error->isVisible() ? error->getText().toStdString() : std::string();
}

void ChainSaveView::save()
{
    // The field's own change message may still be on its way: the name is what the field holds.
    chain->setName (name->getText().toStdString());
    // The preset holds a copy of its own; the chain in the track stays as it is, renamed.
    const auto copy = chain->duplicate();
    if (copy == nullptr)
    {
        error->setText ("The chain could not be copied.", juce::dontSendNotification);
        error->setVisible (true);
        return;
    }
    // The feedback flag is read from the copy, so preset and copied chain agree; the layer flag
    // comes from the switch as it stands now.
    const ChainPreset preset (copy, copy->isFeedback().get(), std::nullopt, layer->getToggleState());
    const auto written = writer (preset);
    if (! written.has_value())
    {
        error->setText (juce::String::fromUTF8 (("The chain was not saved: " + written.error()).c_str()), juce::dontSendNotification);
        error->setVisible (true);
        return;
    }
    // Reloaded only after a successful write, so that the new file is there to be found.
    if (library != nullptr)
        library->loadSavedChains();
    // The owner may let go of this sheet in the callback, so nothing may follow it.
    if (onClose)
        onClose();
}

void ChainSaveView::cancel()
{
    chain->setName (nameBefore);
    if (onClose)
        onClose();
}

} // namespace qv
