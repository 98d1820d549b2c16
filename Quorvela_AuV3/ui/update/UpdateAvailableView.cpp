/*
 * Builds the update sheet from the manager's published state and builds it anew when that state
 * changes. rebuild() asks makeContent() for the body and makeButtons() for the rows below it, then
 * puts both in a new panel. Changes to the error, the updating flag, the restart flag or the
 * update data are deferred through AsyncUpdater, while download progress only refreshes the
 * caption and bar already shown. The helpers at the top make fitted rows and search the finished
 * component tree for texts and buttons.
 */
#include "ui/update/UpdateAvailableView.h"

#include "online/UpdateManager.h"
#include "online/VersionCheck.h"
#include "ui/controls/SheetModalView.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/Theme.h"
#include "ui/update/TextBlock.h"
#include "ui/update/UpdateProgressBar.h"
#include "ui/update/UpdateScreenText.h"
#include "ui/update/VerticalStack.h"

namespace qv {

namespace {

constexpr int rowWidth = SheetModalView::width - 2 * SheetModalView::inset;
constexpr int stackSpacing = 8;
constexpr int notesSpacing = 4;
constexpr float captionOpacity = 0.5f;

ButtonStyle filledStyle()
{
    return ButtonBaseStyleFilled { Theme::accent(), Theme::named (NamedColour::foreground), true };
}

ButtonStyle outlinedStyle()
{
    return ButtonBaseStyle { Theme::darker (Theme::named (NamedColour::foreground), 0.2f), true };
}

std::unique_ptr<StyledButton> sheetButton (const char* text, ButtonStyle style, std::function<void()> action, int width)
{
    auto button = std::make_unique<StyledButton> (ButtonLabel { text, {} }, std::move (style), std::move (action));
    button->setSize (width, button->getIdealHeight());
    return button;
}

std::unique_ptr<TextBlock> textBlock (std::string text, juce::Font font, juce::Colour colour, bool centred = false)
{
    auto block = std::make_unique<TextBlock> (std::move (text), std::move (font), colour, centred);
    block->setWidthAndFit (rowWidth);
    return block;
}

// Fits the stack as soon as it is made, so an inner stack has already been fitted when an outer
// one takes it in.
std::unique_ptr<VerticalStack> stack (std::vector<std::unique_ptr<juce::Component>> items, int spacing, bool centred)
{
    auto made = std::make_unique<VerticalStack> (std::move (items), spacing, centred);
    made->setWidthAndFit (rowWidth);
    return made;
}

// Takes the pointers by value and moves them in, since an initialiser list would have to copy
// them. The fold runs left to right, so the argument order becomes the order in the list.
template <class... Items>
std::vector<std::unique_ptr<juce::Component>> items (Items... each)
{
    std::vector<std::unique_ptr<juce::Component>> list;
    (list.push_back (std::move (each)), ...);
    return list;
}

// Walks the tree depth first, adding a component's own text before its children's. A hidden
// component ends its branch, so nothing beneath it is listed.
void collectTexts (const juce::Component& component, std::vector<std::string>& texts)
{
    if (! component.isVisible())
        return;
    if (const auto* block = dynamic_cast<const TextBlock*> (&component))
        texts.push_back (block->text());
    else if (const auto* button = dynamic_cast<const StyledButton*> (&component))
        texts.push_back (button->label().text);
    else if (const auto* label = dynamic_cast<const juce::Label*> (&component))
        texts.push_back (label->getText().toStdString());
    for (const auto* child : component.getChildren())
        collectTexts (*child, texts);
}

// Searches depth first and returns the first match: each child is tested itself before its own
// children are searched.
StyledButton* findButton (juce::Component& component, const std::string& text)
{
    for (auto* child : component.getChildren())
    {
        if (auto* button = dynamic_cast<StyledButton*> (child); button != nullptr && button->isVisible() && button->label().text == text)
            return button;
        if (auto* found = findButton (*child, text))
            return found;
    }
    return nullptr;
}

} // namespace

UpdateAvailableView::UpdateAvailableView (std::shared_ptr<UpdateManager> updateManager, std::function<void()> dismiss,
                                          std::function<void (const std::string&)> openURL)
    : manager (std::move (updateManager)), onDismiss (std::move (dismiss)), openAddress (std::move (openURL))
{
    // Several changes before the next message lead to a single rebuild, because
    // triggerAsyncUpdate() adds nothing while an update is already pending.
    const auto later = [this] (const auto&) { triggerAsyncUpdate(); };
    watches.push_back (manager->errorMessage.subscribe (later));
    watches.push_back (manager->isUpdating.subscribe (later));
    watches.push_back (manager->promptRestart.subscribe (later));
    watches.push_back (manager->updateData.subscribe (later));
    // Goes straight to the caption and bar, so a progress step does not replace the whole sheet.
    watches.push_back (manager->downloadProgress.subscribe ([this] (const double&) { showProgress(); }));
    setOpaque (false);
    rebuild();
}

UpdateAvailableView::~UpdateAvailableView()
{
    cancelPendingUpdate();
}

void UpdateAvailableView::refresh()
{
    // The rebuild below covers whatever change was pending, so the queued one would only repeat
    // it.
    cancelPendingUpdate();
    rebuild();
}

std::vector<std::unique_ptr<juce::Component>> UpdateAvailableView::makeContent()
{
    const auto& data = manager->updateData.get();
    const auto bodyColour = SheetModalView::bodyTextColour();
    const auto body = Theme::font (TextStyle::body);
    const auto bold = Theme::font (TextStyle::body, true);

    // A failure takes the place of the version and notes, even when update data is present.
    if (const auto& error = manager->errorMessage.get())
    {
        return items (stack (items (textBlock (UpdateScreenText::errorHeading, bold, Theme::system (SystemColour::red)),
                                    textBlock (*error, body, bodyColour),
                                    sheetButton (UpdateScreenText::downloadManually, filledStyle(), [this]
                                    {
                                        // Looked up at the click, so it follows the update data of
                                        // that moment; without an address the button does nothing.
                                        if (const auto address = UpdateScreenText::packageAddress (manager->updateData.get()))
                                            openAddress (*address);
                                    }, rowWidth)),
                             stackSpacing, false));
    }

    const auto latest = data.has_value() ? data->latestVersionString.value_or ("") : std::string();
    const auto notes = data.has_value() ? data->releaseNotes : std::nullopt;
    return items (stack (items (textBlock (UpdateScreenText::versionText (latest, runningVersion()), body, bodyColour),
                                stack (items (textBlock (UpdateScreenText::releaseNotesHeading, bold, bodyColour, true),
                                              textBlock (UpdateScreenText::releaseNotes (notes), body, bodyColour, true)),
                                       notesSpacing, true)),
                         contentSpacing, false));
}

std::vector<std::unique_ptr<juce::Component>> UpdateAvailableView::makeButtons()
{
    // The updating flag alone picks the layout; the restart flag matters only while updating,
    // where it swaps Cancel for Restart.
    if (! manager->isUpdating.get())
    {
        const auto halfWidth = (rowWidth - SheetModalView::buttonSpacing) / 2;
        auto skip = sheetButton (UpdateScreenText::skip, outlinedStyle(), [this] { onDismiss(); }, halfWidth);
        const auto packageAddress = [this] { return UpdateScreenText::packageAddress (manager->updateData.get()); };
        // A plug-in never installs: it offers the package to fetch by hand instead.
        if (! manager->installs())
            return items (std::move (skip), sheetButton (UpdateScreenText::downloadManually, filledStyle(), [this, packageAddress]
                                                         {
                                                             if (const auto address = packageAddress())
                                                                 openAddress (*address);
                                                         }, halfWidth));
        // Retry and Update differ only in their text; both call downloadAndInstall() with the
        // address current at the click.
        const auto* text = manager->errorMessage.get().has_value() ? UpdateScreenText::retry : UpdateScreenText::update;
        // The second button takes what the halving left over: a row of 301 with spacing 8 would
        // give 146 and 147.
        return items (std::move (skip), sheetButton (text, filledStyle(), [this, packageAddress]
                                                     {
                                                         if (const auto address = packageAddress())
                                                             manager->downloadAndInstall (*address);
                                                     }, rowWidth - halfWidth - SheetModalView::buttonSpacing));
    }

    auto captionLabel = std::make_unique<juce::Label> (juce::String(), juce::String());
    captionLabel->setFont (Theme::font (TextStyle::caption));
    captionLabel->setColour (juce::Label::textColourId, Theme::named (NamedColour::foreground).withMultipliedAlpha (captionOpacity));
    captionLabel->setJustificationType (juce::Justification::centred);
    captionLabel->setBorderSize ({});
    captionLabel->setSize (0, juce::roundToInt (Theme::font (TextStyle::caption).getHeight()) + 2);
    // A plain pointer for showProgress(), as is bar below; ownership of both components moves on
    // with the stack into the panel.
    caption = captionLabel.get();
    auto progressBar = std::make_unique<UpdateProgressBar>();
    bar = progressBar.get();

    // The action holds the manager itself, so the call after onDismiss() does not go through this
    // view's members.
    const auto shared = manager;
    auto action = manager->promptRestart.get()
                      ? sheetButton (UpdateScreenText::restart, filledStyle(), [this, shared] { onDismiss(); shared->relaunch(); }, rowWidth)
                      : sheetButton (UpdateScreenText::cancel, outlinedStyle(), [this, shared] { onDismiss(); shared->cancel(); }, rowWidth);
    auto progress = stack (items (std::move (captionLabel), std::move (progressBar), std::move (action)), stackSpacing, true);
    return items (std::move (progress));
}

void UpdateAvailableView::rebuild()
{
    // Both pointers lead into the old panel, which is destroyed further down, and makeButtons()
    // sets them again only while updating.
    caption = nullptr;
    bar = nullptr;
    auto content = makeContent();
    auto buttons = makeButtons();
    panel = std::make_unique<SheetModalView> (UpdateScreenText::sheetTitle, sheetHeight, std::move (content), std::move (buttons));
    addAndMakeVisible (*panel);
    setSize (panel->getWidth(), panel->getHeight());
    // The new caption starts empty, so it is filled from the current progress at once.
    showProgress();
    // setSize() calls resized() only when the size changes, so a rebuild at the same size needs
    // this call to fit the new panel to the view.
    resized();
}

void UpdateAvailableView::showProgress()
{
    // Both are null outside the updating layout, where a progress change has nothing to show.
    if (caption == nullptr || bar == nullptr)
        return;
    const auto progress = manager->downloadProgress.get();
    caption->setText (UpdateScreenText::updatingCaption (progress), juce::dontSendNotification);
    bar->setProgress (progress);
}

void UpdateAvailableView::resized()
{
    if (panel != nullptr)
        panel->setBounds (getLocalBounds());
}

std::vector<std::string> UpdateAvailableView::shownTexts() const
{
    std::vector<std::string> texts;
    if (panel != nullptr)
        collectTexts (*panel, texts);
    return texts;
}

StyledButton* UpdateAvailableView::button (const std::string& text) const
{
    return panel != nullptr ? findButton (*panel, text) : nullptr;
}

} // namespace qv
