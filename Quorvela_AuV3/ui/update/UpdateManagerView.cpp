/*
 * Turns each new global data record into at most two modal screens, an update sheet and a version
 * alert. The constructor and its subscription both hand undecided records to decide, which marks
 * the record and then drives setUpdateAvailable and setLockedVersion; the screens' buttons call
 * back into those same two setters or open an address. Both setters create or retire a cover and
 * finish in presentationChanged, which matches mouse handling and layout to what is showing.
 */
#include "ui/update/UpdateManagerView.h"

#include "online/UpdateManager.h"
#include "plugin/state/GlobalState.h"
#include "ui/controls/ModalCover.h"
#include "ui/update/UpdateAvailableView.h"
#include "ui/update/UpdateScreenText.h"
#include "ui/update/VersionNotSupportedAlert.h"

namespace qv {

void UpdateManagerView::openInDefaultHandler (const std::string& address)
{
    juce::URL (juce::String::fromUTF8 (address.c_str())).launchInDefaultBrowser();
}

UpdateManagerView::UpdateManagerView (const std::shared_ptr<GlobalState>& state, URLOpener opener)
    : manager (state->updateManager()), openURL (std::move (opener))
{
    setInterceptsMouseClicks (false, false);
    // The manager's copy of the global data, which every assignment of the global state's also
    // sets: the sheet reads the same record when it is made.
    const auto& data = manager->updateData.get();
    if (data != manager->decidedData())
        decide (data);
    else
        setLockedVersion (updateFlagsFor (data).lockedVersion);
    dataWatch = manager->updateData.subscribe ([this] (const std::optional<PayloadGlobalData>& changed)
    {
        if (changed != manager->decidedData())
            decide (changed);
    });
}

UpdateManagerView::~UpdateManagerView() = default;

void UpdateManagerView::decide (const std::optional<PayloadGlobalData>& data)
{
    // Recorded before either screen changes: a later delivery of an equal record then fails the
    // comparison in the constructor's callback and cannot reopen a sheet the user closed.
    manager->setDecidedData (data);
    const auto flags = updateFlagsFor (data);
    setUpdateAvailable (flags.updateAvailable);
    setLockedVersion (flags.lockedVersion);
}

void UpdateManagerView::setUpdateAvailable (bool available)
{
    sheetWanted = available;
    if (available && sheetCover == nullptr)
    {
        sheetCover = std::make_unique<ModalCover> (std::make_unique<UpdateAvailableView> (
            manager, [this] { setUpdateAvailable (false); }, openURL));
        addAndMakeVisible (*sheetCover);
        // The alert, when it shows, stays above the sheet.
        if (alertCover != nullptr)
            alertCover->toFront (false);
    }
    else if (! available && sheetCover != nullptr)
    {
        retire (sheetCover);
    }
    presentationChanged();
}

void UpdateManagerView::setLockedVersion (bool isLocked)
{
    // Dismissed while the running version is below the minimum: it comes straight back.
    locked = isLocked || updateFlagsFor (manager->updateData.get()).lockedVersion;
    // Dismissal passes false, so even a still locked alert is retired here and a fresh one built
    // below; a repeated true leaves the showing alert alone.
    if (alertCover != nullptr && (! locked || ! isLocked))
        retire (alertCover);
    if (locked && alertCover == nullptr)
    {
        alertCover = std::make_unique<ModalCover> (std::make_unique<VersionNotSupportedAlert> (
            [this]
            {
                if (const auto address = UpdateScreenText::packageAddress (manager->updateData.get()))
                    openURL (*address);
                setLockedVersion (false);
            },
            [this]
            {
                (void) manager->terminateApp();
                setLockedVersion (false);
            }));
        addAndMakeVisible (*alertCover);
    }
    presentationChanged();
}

void UpdateManagerView::retire (std::unique_ptr<ModalCover>& cover)
{
    cover->setVisible (false);
    // The move leaves the member null, which lets setLockedVersion build a replacement alert in
    // the same call while the old one waits in retired.
    retired.push_back (std::move (cover));
    // The view may be destroyed before the message runs, so the callback checks a weak pointer
    // instead of capturing this.
    juce::Component::SafePointer<UpdateManagerView> safeThis (this);
    juce::MessageManager::callAsync ([safeThis]
    {
        if (safeThis != nullptr)
            safeThis->retired.clear();
    });
}

void UpdateManagerView::presentationChanged()
{
    const bool presenting = sheetCover != nullptr || alertCover != nullptr;
    setInterceptsMouseClicks (presenting, presenting);
    // Called directly because a new cover has no bounds yet and the view's own size has not
    // changed, so JUCE would not trigger the layout itself.
    resized();
}

UpdateAvailableView* UpdateManagerView::updateSheet() const noexcept
{
    return sheetCover != nullptr ? dynamic_cast<UpdateAvailableView*> (&sheetCover->panel()) : nullptr;
}

VersionNotSupportedAlert* UpdateManagerView::alert() const noexcept
{
    return alertCover != nullptr ? dynamic_cast<VersionNotSupportedAlert*> (&alertCover->panel()) : nullptr;
}

void UpdateManagerView::resized()
{
    for (auto* cover : { sheetCover.get(), alertCover.get() })
        if (cover != nullptr)
            cover->setBounds (getLocalBounds());
}

} // namespace qv
