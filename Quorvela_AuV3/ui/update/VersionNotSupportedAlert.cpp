/*
 * Assembles the alert from a message, two buttons and a sheet that holds them, then takes the
 * sheet's size as its own. The callbacks passed in go straight to the buttons, so the choice
 * reaches the owner without any handling here, and resized only keeps the sheet filling the alert.
 */
#include "ui/update/VersionNotSupportedAlert.h"

#include "ui/controls/SheetModalView.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/Theme.h"
#include "ui/update/TextBlock.h"
#include "ui/update/UpdateScreenText.h"

namespace qv {

VersionNotSupportedAlert::VersionNotSupportedAlert (std::function<void()> downloadLatest, std::function<void()> exitApp)
{
    constexpr int rowWidth = SheetModalView::width - 2 * SheetModalView::inset;
    auto message = std::make_unique<TextBlock> (UpdateScreenText::lockedMessage, Theme::font (TextStyle::body),
                                                SheetModalView::bodyTextColour());
    message->setWidthAndFit (rowWidth);

    // "Exit" is the cancel role: outlined, first; the download is the default: filled.
    auto exitButtonMade = std::make_unique<StyledButton> (ButtonLabel { UpdateScreenText::exitApp, {} },
                                                          ButtonBaseStyle { Theme::darker (Theme::named (NamedColour::foreground), 0.2f), true },
                                                          std::move (exitApp));
    auto downloadButtonMade = std::make_unique<StyledButton> (ButtonLabel { UpdateScreenText::downloadLatest, {} },
                                                              ButtonBaseStyleFilled { Theme::accent(), Theme::named (NamedColour::foreground), true },
                                                              std::move (downloadLatest));
    // The exit button gets its ideal width but at least a third of the row, and the download
    // button takes what remains: in a row of 300, an ideal width of 60 becomes 100 and leaves 200
    // less the spacing.
    const auto exitWidth = std::max (exitButtonMade->getIdealWidth(), rowWidth / 3);
    exitButtonMade->setSize (exitWidth, exitButtonMade->getIdealHeight());
    downloadButtonMade->setSize (rowWidth - exitWidth - SheetModalView::buttonSpacing, downloadButtonMade->getIdealHeight());
    // Taken before the unique_ptrs are moved towards the sheet, after which the locals are null;
    // downloadButton and exitButton dereference these pointers.
    exit = exitButtonMade.get();
    download = downloadButtonMade.get();

    std::vector<std::unique_ptr<juce::Component>> body;
    body.push_back (std::move (message));
    std::vector<std::unique_ptr<juce::Component>> buttons;
    buttons.push_back (std::move (exitButtonMade));
    buttons.push_back (std::move (downloadButtonMade));
    panel = std::make_unique<SheetModalView> (UpdateScreenText::lockedTitle, alertHeight, std::move (body), std::move (buttons));
    addAndMakeVisible (*panel);
    // Must follow the creation of the sheet: setSize can call resized at once, and that
    // dereferences panel.
    setSize (panel->getWidth(), panel->getHeight());
    setOpaque (false);
}

VersionNotSupportedAlert::~VersionNotSupportedAlert() = default;

void VersionNotSupportedAlert::resized()
{
    panel->setBounds (getLocalBounds());
}

} // namespace qv
