#include "online/UpdateManager.h"

#include "online/UpdateAttemptFolder.h"
#include "online/UpdatePackage.h"
#include "online/VersionCheck.h"
#include "platform/NoDestructor.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/files/AppFolders.h"
#include "platform/net/HttpClient.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>

namespace qv {

namespace {

using namespace std::chrono_literals;

constexpr const char* downloadFailed = "Download failed: ";
constexpr const char* installFailed = "Failed to install update: ";

// A package transfer may take long; one that receives nothing for a minute has stalled.
constexpr std::chrono::milliseconds packageTimeout = 2h;
constexpr std::chrono::seconds packageStall { 60 };
constexpr std::chrono::milliseconds signatureTimeout = 60s;
// The quit follows the relaunch after this long.
constexpr std::chrono::milliseconds terminateDelay { 100 };

// Transfers run one after another off the main thread; a superseded one is stopped first, so a
// new attempt waits only for it to notice. Never destroyed: a transfer still running when the
// process exits is not waited for.
SerialQueue& transferQueue()
{
    static NoDestructor<SerialQueue> queue ([] { return SerialQueue ("qv.online.update"); });
    return queue.get();
}

bool newerThanRunning (const std::optional<std::string>& version)
{
    return version.has_value() && isRemoteVersionNewer (*version);
}

bool startsWithIgnoringCase (std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size()
        && std::equal (prefix.begin(), prefix.end(), text.begin(), [] (char a, char b) {
               return std::tolower (static_cast<unsigned char> (a)) == std::tolower (static_cast<unsigned char> (b));
           });
}

// https, or where allowed, http to 127.0.0.1 (the tests' local servers).
bool acceptedAddress (std::string_view url, bool allowLoopbackHttp)
{
    if (startsWithIgnoringCase (url, "https://"))
        return url.size() > std::string_view ("https://").size();
    if (! allowLoopbackHttp || ! startsWithIgnoringCase (url, "http://127.0.0.1"))
        return false;
    const auto rest = url.substr (std::string_view ("http://127.0.0.1").size());
    return rest.empty() || rest.front() == ':' || rest.front() == '/';
}

} // namespace

UpdateFlags updateFlagsFor (const std::optional<PayloadGlobalData>& data)
{
    if (! data.has_value())
        return {};
    return { newerThanRunning (data->latestVersionString), newerThanRunning (data->minVersionString) };
}

//==============================================================================

// One call of downloadAndInstall, shared by the manager and its transfer. The transfer writes
// the progress fields on its thread; the main thread reads them.
struct UpdateManager::Attempt
{
    Attempt (std::string url, UpdateInstallation installation, std::string key)
        : packageURL (std::move (url)), target (std::move (installation)), publicKey (std::move (key))
    {
    }

    const std::string packageURL;
    // What the install needs, taken on the main thread when the attempt starts.
    const UpdateInstallation target;
    const std::string publicKey;
    std::atomic<bool> stop { false };
    // Cancelled from the screen, or superseded: a package that arrives is not installed.
    std::atomic<bool> dropped { false };
    std::atomic<double> fraction { 0.0 };
    // The progress is followed until it reaches 1.
    std::atomic<bool> observing { true };
    // One progress update waits on the main queue at most; it reads the newest fraction.
    std::atomic<bool> progressQueued { false };
};

// What a finished transfer hands to the main thread: the new version is in place, or why the
// download or the install failed, or nothing (a dropped package). The attempt's folder is gone
// by then.
struct UpdateManager::Delivery
{
    bool installed = false;
    std::optional<std::string> downloadError;
    std::optional<std::string> installError;
};

UpdateManager::UpdateManager (PublicKeySource publicKeySource, std::optional<UpdateInstallation> installation, MainQueue& mainQueue)
    : queue (mainQueue), publicKey (std::move (publicKeySource)), installed (std::move (installation))
{
    dataChanged = updateData.subscribe ([this] (const std::optional<PayloadGlobalData>& data) {
        viewFlags = updateFlagsFor (data);
    });
}

UpdateManager::~UpdateManager()
{
    // Nothing would take its package any more.
    if (current != nullptr)
        current->stop = true;
}

std::filesystem::path UpdateManager::updatesFolder()
{
    return AppFolders::caches() / "updates";
}

void UpdateManager::setInstallation (UpdateInstallation installation)
{
    installed = std::move (installation);
}

void UpdateManager::fail (const std::string& message)
{
    errorMessage = message;
    isUpdating = false;
}

void UpdateManager::downloadAndInstall (const std::string& packageURL)
{
    errorMessage = std::nullopt;
    isUpdating = true;
    downloadProgress = 0.0;

    if (current != nullptr)
    {
        current->stop = true;
        current->dropped = true;
        current = nullptr;
    }

    if (! installed.has_value())
    {
        fail (std::string (installFailed) + "updates are installed by the standalone app; a plug-in does not replace its host");
        return;
    }
    if (! acceptedAddress (packageURL, installed->allowLoopbackHttp))
    {
        fail (std::string (downloadFailed) + "the package's address must be an https address: " + packageURL);
        return;
    }
    auto key = publicKey ? publicKey() : std::string();
    try
    {
        UpdatePackage::checkPublicKey (key);
    }
    catch (const UpdateError& error)
    {
        fail (std::string (installFailed) + error.what());
        return;
    }
    current = std::make_shared<Attempt> (packageURL, *installed, std::move (key));
    startTransfer (current);
}

void UpdateManager::startTransfer (const std::shared_ptr<Attempt>& attempt)
{
    auto& mainQueue = queue;
    transferQueue().async ([weak = weak_from_this(), attempt, &mainQueue]
    {
        auto delivery = std::make_shared<Delivery>();
        // The package is checked and unpacked here, not on the main thread: a large one takes a
        // while, and the update screen keeps drawing meanwhile.
        if (auto fetched = fetch (*attempt, weak, mainQueue))
            install (*attempt, *fetched, *delivery);
        else
            delivery->downloadError = std::move (fetched).error();

        mainQueue.post ([weak, attempt, delivery]
        {
            if (const auto manager = weak.lock())
                manager->handleResult (*attempt, *delivery);
        });
    });
}

// Transfer queue: the package and its signature, in the attempt's own folder.
auto UpdateManager::fetch (Attempt& attempt, const std::weak_ptr<UpdateManager>& weak, MainQueue& mainQueue)
    -> Result<Fetched, std::string>
{
    try
    {
        Fetched fetched { UpdateAttemptFolder::create (updatesFolder()), {}, 0, {}, {} };
        const HttpClient client;

        HttpRequest request;
        request.url = attempt.packageURL;
        request.httpsOnly = ! attempt.target.allowLoopbackHttp;
        request.timeout = packageTimeout;
        request.stallTimeout = packageStall;
        request.maxBodyBytes = UpdatePackage::maxArchiveBytes;
        request.cancel = &attempt.stop;
        request.progress = [weak, self = &attempt, &mainQueue] (std::uint64_t received, std::uint64_t total)
        {
            if (! self->observing)
                return;
            const double fraction = total > 0 ? std::min (1.0, static_cast<double> (received) / static_cast<double> (total)) : 0.0;
            if (fraction == self->fraction.exchange (fraction))
                return;
            if (! self->progressQueued.exchange (true))
                mainQueue.post ([weak, self]
                {
                    self->progressQueued = false;
                    if (const auto manager = weak.lock())
                        manager->applyProgress (*self);
                });
            if (fraction == 1.0)
                self->observing = false;
        };
        auto downloaded = client.download (request, fetched.folder.path());
        // Out of the download's hands: it would remove its file when it goes.
        fetched.archive = fetched.folder.path() / "package.tar.gz";
        std::filesystem::rename (downloaded.path(), fetched.archive);
        fetched.packageStatus = downloaded.status;

        HttpRequest signatureRequest;
        signatureRequest.url = UpdatePackage::signatureURL (attempt.packageURL);
        signatureRequest.httpsOnly = request.httpsOnly;
        signatureRequest.timeout = signatureTimeout;
        signatureRequest.maxBodyBytes = UpdatePackage::maxSignatureBytes;
        signatureRequest.cancel = &attempt.stop;
        auto signature = client.get (signatureRequest);
        if (signature.succeeded())
            fetched.signature = std::move (signature.body);
        else
            fetched.signatureProblem = "the package's signature cannot be fetched (HTTP " + std::to_string (signature.status) + ")";
        return fetched;
    }
    catch (const std::exception& error)
    {
        return failure (std::string (error.what()));
    }
}

// Transfer queue: checks the fetched package and puts it in place, unless the attempt was
// dropped meanwhile.
void UpdateManager::install (const Attempt& attempt, const Fetched& fetched, Delivery& delivery)
{
    if (attempt.dropped)
        return;
    try
    {
        if (! attempt.target.developmentBuild)
        {
            if (fetched.packageStatus < 200 || fetched.packageStatus >= 300)
                throw UpdateError ("the server answered HTTP " + std::to_string (fetched.packageStatus) + " instead of the package");
            if (! fetched.signature.has_value())
                throw UpdateError (fetched.signatureProblem);
            UpdatePackage::install (fetched.archive, *fetched.signature, attempt.publicKey, appName, attempt.target,
                                    fetched.folder.path());
        }
        delivery.installed = true;
    }
    catch (const std::exception& error)
    {
        delivery.installError = error.what();
    }
}

void UpdateManager::applyProgress (const Attempt& attempt)
{
    if (current.get() != &attempt)
        return;
    downloadProgress.setIfChanged (attempt.fraction.load());
}

void UpdateManager::handleResult (const Attempt& attempt, const Delivery& delivery)
{
    // A newer attempt has started since: this one's end is of no use.
    if (current.get() != &attempt)
        return;
    if (delivery.installed)
        promptRestart = true;
    else if (delivery.installError.has_value())
        fail (std::string (installFailed) + *delivery.installError);
    else if (delivery.downloadError.has_value())
        fail (std::string (downloadFailed) + *delivery.downloadError);
}

void UpdateManager::cancel()
{
    isUpdating = false;
    // The transfer runs on, but what it brings is not installed; an install already under way
    // completes, and its end is shown.
    if (current != nullptr)
        current->dropped = true;
}

void UpdateManager::relaunch()
{
    if (! installed.has_value() || ! promptRestart.get())
        return;
    try
    {
        if (! installed->launch)
            throw UpdateError ("the app has no way to start it");
        installed->launch (installed->installFolder / installed->executableName);
    }
    catch (const std::exception& error)
    {
        promptRestart = false;
        fail (std::string (installFailed) + "the new version cannot be started: " + error.what());
        return;
    }
    queue.postAfter (terminateDelay, [weak = weak_from_this()]
    {
        if (const auto manager = weak.lock())
            manager->terminateApp();
    });
}

bool UpdateManager::terminateApp()
{
    if (! installed.has_value() || ! installed->quit)
        return false;
    installed->quit();
    return true;
}

} // namespace qv
