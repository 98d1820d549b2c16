#pragma once

#include "online/PayloadGlobalData.h"
#include "online/UpdateAttemptFolder.h"
#include "online/UpdateInstallation.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/Result.h"
#include "platform/dispatch/Published.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// What the update offer and the end-of-life alert show, derived from the global data.
struct UpdateFlags
{
    bool updateAvailable = false; // the latest version is newer than the running one
    bool lockedVersion = false;   // the oldest supported version is newer than the running one

    bool operator== (const UpdateFlags&) const = default;
};

// Both flags for the record; each false when the record or its field is absent.
UpdateFlags updateFlagsFor (const std::optional<PayloadGlobalData>& data);

// The self-updater of one instance: the last global data the service sent, and the download and
// install of the update package with the state the update screens show. Only the standalone app
// installs (it lends its installation); in a plug-in the offer can tell of a new version but
// nothing is downloaded or replaced.
//
// A download runs on a thread of its own into a fresh attempt folder; its progress and its end
// reach the main queue, holding the manager weakly, so a manager that is gone by then is left
// alone. The package's signature is checked, the package unpacked and put in place on the main
// thread. Main thread; held by std::shared_ptr.
class UpdateManager : public std::enable_shared_from_this<UpdateManager>
{
public:
    // Gives the update key's text (the "update_public_key" setting) when a download starts.
    using PublicKeySource = std::function<std::string()>;

    explicit UpdateManager (PublicKeySource publicKey = {}, std::optional<UpdateInstallation> installation = std::nullopt,
                            MainQueue& mainQueue = MainQueue::shared());
    ~UpdateManager();

    UpdateManager (const UpdateManager&) = delete;
    UpdateManager& operator= (const UpdateManager&) = delete;

    // The fraction of the package transfer done, 0 to 1.
    Published<double> downloadProgress { 0.0 };
    // A download or install is under way: set when a download starts, cleared by a failure or
    // by cancel; it stays set after a successful install.
    Published<bool> isUpdating { false };
    // The last failure, "Download failed: ..." or "Failed to install update: ..."; cleared when a
    // download starts.
    Published<std::optional<std::string>> errorMessage;
    // Every value assigned to the global state's global data arrives here.
    Published<std::optional<PayloadGlobalData>> updateData;
    // The new version is in place (or a development build skipped the install): the restart
    // may be offered.
    Published<bool> promptRestart { false };

    // The install folder's name inside the package.
    static constexpr std::string_view appName = "Quorvela";

    const UpdateFlags& flags() const noexcept { return viewFlags; }

    // The standalone app's installation, once, when it comes up.
    void setInstallation (UpdateInstallation installation);
    // Whether updates are installed here (the standalone app) rather than only offered.
    bool installs() const noexcept { return installed.has_value(); }
    const std::optional<UpdateInstallation>& installation() const noexcept { return installed; }

    // Starts downloading the package and, once it is there, installs it. Clears the error, sets
    // isUpdating and the progress to 0. Without an installation, without an update key, or for
    // an address that is not https (127.0.0.1 over http too where the installation allows it)
    // it fails at once without asking the network. A transfer still running from an earlier
    // attempt is stopped: only the newest attempt's end counts.
    void downloadAndInstall (const std::string& packageURL);

    // The screen's "Cancel": isUpdating goes false. The transfer runs on; when it completes its
    // package is dropped, when it fails the failure is still shown. An install already under way
    // (it runs off the main thread once the package is there) completes and offers the restart.
    void cancel();

    // Once installed: starts the new executable (after a short delay) and, 0.1 s later, asks the
    // app to quit. A start that fails is shown as an install failure and the app stays.
    void relaunch();
    // Asks the app to quit through its own path; false in a plug-in, which never ends its host.
    bool terminateApp();

    // The record the update screens last made their decisions on, so that each record is
    // offered once, whether it arrived while they showed or before they first showed.
    const std::optional<PayloadGlobalData>& decidedData() const noexcept { return lastDecided; }
    void setDecidedData (std::optional<PayloadGlobalData> data) { lastDecided = std::move (data); }

    // <cache>/Quorvela/updates, where each attempt makes its folder; resolved now.
    static std::filesystem::path updatesFolder();

private:
    struct Attempt;
    struct Delivery;

    // A downloaded package with its signature (or why there is none), in the attempt's folder,
    // which goes with it.
    struct Fetched
    {
        UpdateAttemptFolder folder;
        std::filesystem::path archive;
        long packageStatus = 0;
        std::optional<std::string> signature;
        std::string signatureProblem;
    };

    void fail (const std::string& message);
    void startTransfer (const std::shared_ptr<Attempt>& attempt);
    static Result<Fetched, std::string> fetch (Attempt& attempt, const std::weak_ptr<UpdateManager>& weak, MainQueue& mainQueue);
    static void install (const Attempt& attempt, const Fetched& fetched, Delivery& delivery);
    void applyProgress (const Attempt& attempt);
    void handleResult (const Attempt& attempt, const Delivery& delivery);

    MainQueue& queue;
    PublicKeySource publicKey;
    std::optional<UpdateInstallation> installed;
    std::shared_ptr<Attempt> current;
    std::optional<PayloadGlobalData> lastDecided;
    Subscription dataChanged;
    UpdateFlags viewFlags;
};

} // namespace qv
