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
    explicit Attempt (std::string url) : packageURL (std::move (url)) {}

    const std::string packageURL;
    std::atomic<bool> stop { false };
    std::atomic<double> fraction { 0.0 };
    // The progress is followed until it reaches 1.
    std::atomic<bool> observing { true };
    // One progress update waits on the main queue at most; it reads the newest fraction.
    std::atomic<bool> progressQueued { false };
};

// What a finished transfer hands to the main thread. Its folder (and the package in it) goes
// when the delivery has been handled, whatever became of it.
struct UpdateManager::Delivery
{
    std::optional<UpdateAttemptFolder> folder;
    std::optional<std::filesystem::path> archive;
    long packageStatus = 0;
    std::optional<std::string> signature;
    std::string signatureProblem;
    std::optional<std::string> error;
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
        current->stop = true;
    current = std::make_shared<Attempt> (packageURL);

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
    try
    {
        UpdatePackage::checkPublicKey (publicKey ? publicKey() : std::string());
    }
    catch (const UpdateError& error)
    {
        fail (std::string (installFailed) + error.what());
        return;
    }
    startTransfer (current, installed->allowLoopbackHttp);
}

void UpdateManager::startTransfer (const std::shared_ptr<Attempt>& attempt, bool allowLoopbackHttp)
{
    auto& mainQueue = queue;
    transferQueue().async ([weak = weak_from_this(), attempt, allowLoopbackHttp, &mainQueue]
    {
        auto delivery = std::make_shared<Delivery>();
        try
        {
            delivery->folder = UpdateAttemptFolder::create (updatesFolder());
            const HttpClient client;

            HttpRequest request;
            request.url = attempt->packageURL;
            request.httpsOnly = ! allowLoopbackHttp;
            request.timeout = packageTimeout;
            request.stallTimeout = packageStall;
            request.maxBodyBytes = UpdatePackage::maxArchiveBytes;
            request.cancel = &attempt->stop;
            request.progress = [weak, attempt, &mainQueue] (std::uint64_t received, std::uint64_t total)
            {
                if (! attempt->observing)
                    return;
                const double fraction = total > 0 ? std::min (1.0, static_cast<double> (received) / static_cast<double> (total)) : 0.0;
                if (fraction == attempt->fraction.exchange (fraction))
                    return;
                if (! attempt->progressQueued.exchange (true))
                    mainQueue.post ([weak, attempt]
                    {
                        attempt->progressQueued = false;
                        if (const auto manager = weak.lock())
                            manager->applyProgress (*attempt);
                    });
                if (fraction == 1.0)
                    attempt->observing = false;
            };
            auto downloaded = client.download (request, delivery->folder->path());
            // Out of the download's hands: it would remove its file when it goes.
            const auto archive = delivery->folder->path() / "package.tar.gz";
            std::filesystem::rename (downloaded.path(), archive);
            delivery->archive = archive;
            delivery->packageStatus = downloaded.status;

            HttpRequest signatureRequest;
            signatureRequest.url = UpdatePackage::signatureURL (attempt->packageURL);
            signatureRequest.httpsOnly = request.httpsOnly;
            signatureRequest.timeout = signatureTimeout;
            signatureRequest.maxBodyBytes = UpdatePackage::maxSignatureBytes;
            signatureRequest.cancel = &attempt->stop;
            auto signature = client.get (signatureRequest);
            if (signature.succeeded())
                delivery->signature = std::move (signature.body);
            else
                delivery->signatureProblem = "the package's signature cannot be fetched (HTTP " + std::to_string (signature.status) + ")";
        }
        catch (const std::exception& error)
        {
            delivery->archive.reset();
            delivery->error = error.what();
        }

        mainQueue.post ([weak, attempt, delivery]
        {
            if (const auto manager = weak.lock())
                manager->handleDownloadResult (*attempt, *delivery);
        });
    });
}

void UpdateManager::applyProgress (const Attempt& attempt)
{
    if (current.get() != &attempt)
        return;
    downloadProgress.setIfChanged (attempt.fraction.load());
}

void UpdateManager::handleDownloadResult (const Attempt& attempt, const Delivery& delivery)
{
    // A newer attempt has started since: this one's end is of no use.
    if (current.get() != &attempt)
        return;
    if (delivery.archive.has_value())
    {
        try
        {
            installUpdate (delivery);
        }
        catch (const std::exception& error)
        {
            fail (std::string (installFailed) + error.what());
        }
    }
    else if (delivery.error.has_value())
    {
        fail (std::string (downloadFailed) + *delivery.error);
    }
}

void UpdateManager::installUpdate (const Delivery& delivery)
{
    // Cancelled from the screen: the package is dropped.
    if (! isUpdating.get())
        return;
    if (! installed.has_value())
        throw UpdateError ("updates are installed by the standalone app");
    if (installed->developmentBuild)
    {
        promptRestart = true;
        return;
    }
    if (delivery.packageStatus < 200 || delivery.packageStatus >= 300)
        throw UpdateError ("the server answered HTTP " + std::to_string (delivery.packageStatus) + " instead of the package");
    if (! delivery.signature.has_value())
        throw UpdateError (delivery.signatureProblem);

    UpdatePackage::install (*delivery.archive, *delivery.signature, publicKey ? publicKey() : std::string(), appName, *installed,
                            delivery.folder->path());
    promptRestart = true;
}

void UpdateManager::cancel()
{
    isUpdating = false;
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
