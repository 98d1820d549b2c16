#pragma once

#include "online/PayloadGlobalData.h"
#include "platform/dispatch/Signal.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv {

class GlobalState;
class ModalCover;
class UpdateAvailableView;
class UpdateManager;
class VersionNotSupportedAlert;

// The update screens of the start screen, which lays this view over its whole area: nothing of
// its own shows and it lets every click through until it presents the update sheet or the
// "Version not supported" alert, each over a dimmed cover. It makes the two version decisions
// on each new record of the global data: once per record, so a record that came while the start
// screen was away is decided when it shows, and a record already decided (offered, skipped) is
// not offered again. The alert is also raised for the record at hand whenever the view is made,
// and comes straight back when dismissed while the running version is below the minimum.
// "Exit" asks the standalone app to quit; a plug-in never ends its host, so there it only
// closes the alert, which comes back. Message thread.
class UpdateManagerView final : public juce::Component
{
public:
    using URLOpener = std::function<void (const std::string&)>;

    // Opens the address with the desktop's default handler (the browser, for a web address).
    static void openInDefaultHandler (const std::string& address);

    // The screens of the state's update manager, whose copy of the global data they decide on.
    explicit UpdateManagerView (const std::shared_ptr<GlobalState>& state, URLOpener openURL = openInDefaultHandler);
    ~UpdateManagerView() override;

    bool updateAvailable() const noexcept { return sheetWanted; }
    bool lockedVersion() const noexcept { return locked; }
    // The sheet and the alert while they show; null otherwise.
    UpdateAvailableView* updateSheet() const noexcept;
    VersionNotSupportedAlert* alert() const noexcept;

    void resized() override;

private:
    void decide (const std::optional<PayloadGlobalData>& data);
    void setUpdateAvailable (bool available);
    void setLockedVersion (bool isLocked);
    // Hides the cover now and destroys it from the message loop, outside its buttons' callbacks.
    void retire (std::unique_ptr<ModalCover>& cover);
    void presentationChanged();

    std::shared_ptr<UpdateManager> manager;
    URLOpener openURL;
    bool sheetWanted = false;
    bool locked = false;
    std::unique_ptr<ModalCover> sheetCover;
    std::unique_ptr<ModalCover> alertCover;
    std::vector<std::unique_ptr<ModalCover>> retired;
    Subscription dataWatch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateManagerView)
};

} // namespace qv
