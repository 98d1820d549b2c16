// The self-update against a local server: the package and its signature are downloaded with
// progress into a fresh folder, checked, unpacked and put in place of a stand-in install folder
// in the test's temporary home; the restart starts the new program. Nothing here exits the
// process or touches the real install.
#include "online/UpdateManager.h"

#include "online/UpdateAttemptFolder.h"
#include "platform/dispatch/MainQueue.h"

#include "support/ChildProcess.h"
#include "support/LocalHttpServer.h"
#include "support/TemporaryHome.h"
#include "support/TestPaths.h"
#include "support/UpdatePackages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <unistd.h>
#include <thread>

namespace qv {
namespace {

using namespace testing;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A test hands the manager only the package's address, yet the signature is requested too, at the
// same path with ".sig" added, so these two paths must stay in step.
constexpr const char* packagePath = "/pkg/Quorvela.tar.gz";
constexpr const char* signaturePath = "/pkg/Quorvela.tar.gz.sig";

// Both sides use this one queue: makeManager gives it to each manager and the tests pump it, so
// what a manager posts is handled while a test waits.
MainQueue& mainQueue()
{
    return MainQueue::shared();
}

// The timeout bounds a wait whose condition never comes true, so a broken update fails its test
// instead of hanging the run. Callers must check the result.
bool pumpUntil (const std::function<bool()>& condition, std::chrono::milliseconds timeout = 20s)
{
    return mainQueue().pumpUntil (condition, timeout);
}

// Bytes that do not compress, so a package is as large on the wire as its content.
std::string noise (std::size_t size)
{
    // The fixed seed gives the same bytes on each run, so the package's size repeats too.
    std::mt19937 generator (7);
    std::string bytes (size, '\0');
    for (auto& byte : bytes)
        byte = static_cast<char> (generator());
    return bytes;
}

// The fixture's parts are public: the tables of cases serve packages through it.
class SelfUpdate : public ::testing::Test
{
public:
    SelfUpdate()
    {
        // The thread that pumps the main queue is its main thread: make it this one from the start,
        // as the app's message thread is before anything is posted.
        mainQueue().pump();
        // The tests tell an untouched install from a replaced one by this version text: 1.0 is
        // what was there before, and the served packages carry another number.
        writeInstalledApp (installFolder, "1.0");
        // A started program inherits the environment. The restart test waits for this file in
        // order to learn which program was really started.
        environment.set ("QUORVELA_TEST_RELAUNCHED", (home / "relaunched").string());
    }

    UpdateInstallation installation()
    {
        UpdateInstallation made;
        // The folder is copied here, so a test that wants another one must change installFolder
        // before it calls this method.
        made.installFolder = installFolder;
        made.executableName = "Quorvela";
        made.quit = [this] { ++quits; };
        made.launch = [this] (const fs::path& program) { launched.push_back (program); };
        // The local server speaks plain HTTP. With this off, its address is refused before any
        // request, as the case PlainHttpWhenNotAllowed shows.
        made.allowLoopbackHttp = true;
        return made;
    }

    // The key is handed over as a function that reads keyText when called, so a test can still
    // change the text after the fixture is built. Passing nullopt leaves the manager without an
    // install to replace, which is how the plug-in case is made.
    std::shared_ptr<UpdateManager> makeManager (std::optional<UpdateInstallation> installed)
    {
        return std::make_shared<UpdateManager> ([this] { return keyText; }, std::move (installed), mainQueue());
    }
    std::shared_ptr<UpdateManager> makeManager() { return makeManager (installation()); }

    // Package and signature are separate arguments so that a case can pair a package with a
    // signature that does not belong to it.
    void serve (const std::string& package, const std::string& signature)
    {
        server.route (packagePath, { 200, {}, package });
        server.route (signaturePath, { 200, {}, signature });
    }
    // Signs exactly the bytes it serves. Cases that must get past the signature check and fail
    // later use this one.
    void serveSigned (const std::string& package) { serve (package, key.signatureText (package)); }

    std::string packageURL() const { return server.url (packagePath); }

    // Until the download has been handled: failed, installed, or dropped with its folder gone.
    bool finishes (UpdateManager& manager)
    {
        // Both conditions are needed: isUpdating stays set after a successful install, so waiting
        // for it alone would time out on success. A true result says only that the attempt ended,
        // so callers then check promptRestart or errorMessage. It must follow downloadAndInstall,
        // because an idle manager satisfies it at once.
        return pumpUntil ([&] { return ! manager.isUpdating.get() || manager.promptRestart.get(); });
    }

    bool noAttemptFolderLeft() const
    {
        std::error_code ignored;
        // This must be the folder in which the attempts are made. A missing folder counts as none
        // left, so a wrong path here would make the check pass without looking at anything.
        const auto folder = home / ".cache" / "Quorvela" / "updates";
        if (! fs::exists (folder, ignored))
            return true;
        // Entries without the attempt prefix are passed over, so other files in this folder do not
        // fail the check.
        for (const auto& entry : fs::directory_iterator (folder))
            if (entry.path().filename().string().starts_with (UpdateAttemptFolder::namePrefix))
                return false;
        return true;
    }

    std::string installedVersion() const { return readBytes (installFolder / "version.txt"); }

    // Whatever was set aside during an install is gone again.
    bool nothingSetAside() const
    {
        // Relies on the install folder being alone in its parent, as the constructor leaves it:
        // any neighbour counts as something set aside. A test that puts other things under "opt"
        // cannot use this check.
        for (const auto& entry : fs::directory_iterator (installFolder.parent_path()))
            if (entry.path() != installFolder)
                return false;
        return true;
    }

    // Members are initialized in the order they are declared, and some initializers use earlier
    // ones: installFolder needs home, and keyText needs key. Keep home before installFolder and
    // key before keyText when moving them.
    TemporaryHome home;
    ScopedEnvironment environment;
    LocalHttpServer server;
    SigningKey key;
    // The text given to the manager as the update key. It matches key until a test overwrites it,
    // with a useless one to be refused or with the key of another signer.
    std::string keyText = key.publicKeyText();
    fs::path installFolder = home / "opt" / "Quorvela";
    // Counts the calls to the quit recorder, so a test can tell no quit from exactly one.
    int quits = 0;
    std::vector<fs::path> launched;
};

// The plain successful run. It ends at the offer of a restart: the program is neither started nor
// quit until relaunch is called, which the last two checks pin.
TEST_F (SelfUpdate, AGoodPackageReplacesTheInstallFolderAndOffersTheRestart)
{
    serveSigned (appPackage ("2.0"));
    const auto manager = makeManager();

    manager->downloadAndInstall (packageURL());
    // The flag must be set before downloadAndInstall returns, with no pumping in between.
    // Otherwise finishes would see an idle manager and return before the download had begun.
    EXPECT_TRUE (manager->isUpdating.get());
    ASSERT_TRUE (finishes (*manager));

    EXPECT_FALSE (manager->errorMessage.get().has_value()) << manager->errorMessage.get().value_or ("");
    EXPECT_TRUE (manager->promptRestart.get());
    EXPECT_TRUE (manager->isUpdating.get()) << "it stays set once installed";
    EXPECT_EQ (installedVersion(), "2.0");
    EXPECT_TRUE (fs::exists (installFolder / "shaders" / "a.fs"));
    EXPECT_TRUE (nothingSetAside()) << "the old version is removed once the new one is in";
    // The removal may come after the restart is offered, so it is waited for rather than checked
    // once.
    EXPECT_TRUE (pumpUntil ([&] { return noAttemptFolderLeft(); })) << "the attempt's folder goes once it has been handled";

    // Exactly two requests, the package first and its signature second: nothing is fetched twice
    // and nothing else is asked for.
    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 2u);
    EXPECT_EQ (requests[0].path, packagePath);
    EXPECT_EQ (requests[1].path, signaturePath);
    EXPECT_EQ (quits, 0);
    EXPECT_TRUE (launched.empty());
}

// The package is checked and unpacked off the main thread, so the update screen keeps drawing;
// a cancel that comes while the new version is being put in place does not undo it.
TEST_F (SelfUpdate, TheInstallRunsOffTheMainThreadAndACancelDuringItKeepsTheNewVersion)
{
    serveSigned (appPackage ("2.0"));
    auto installed = installation();
    // These two flags are shared between the test's thread and the thread that moves the folders,
    // hence atomic.
    std::atomic<bool> moving { false };
    std::atomic<bool> mayMove { false };
    // Not atomic: the test reads it only after the wait further down has seen how the install
    // ended.
    std::thread::id movedOn;
    // Stops the first move until the test has cancelled, so the cancel is sure to fall while the
    // new version is being put in place and not before. Once mayMove is set, later moves pass
    // straight through.
    installed.moveFolder = [&] (const fs::path& from, const fs::path& to)
    {
        movedOn = std::this_thread::get_id();
        moving = true;
        // This loop depends on running off the main thread. There it would block the very pump
        // that has to return before mayMove can be set.
        while (! mayMove)
            std::this_thread::sleep_for (1ms);
        moveFolderIntoPlace (from, to);
    };
    const auto manager = makeManager (installed);

    manager->downloadAndInstall (packageURL());
    ASSERT_TRUE (pumpUntil ([&] { return moving.load(); }));
    manager->cancel();
    mayMove = true;
    // Waits for the prompt or an error instead of calling finishes, because cancel clears
    // isUpdating and finishes would then return before the move is done.
    ASSERT_TRUE (pumpUntil ([&] { return manager->promptRestart.get() || manager->errorMessage.get().has_value(); }));

    EXPECT_NE (movedOn, std::this_thread::get_id());
    EXPECT_FALSE (manager->errorMessage.get().has_value()) << manager->errorMessage.get().value_or ("");
    EXPECT_TRUE (manager->promptRestart.get()) << "the new version is in place, so the restart is offered";
    EXPECT_EQ (installedVersion(), "2.0");
}

TEST_F (SelfUpdate, TheProgressFollowsTheTransferOnTheMainThread)
{
    // The random bytes keep the compressed package at about 256 KiB. Sent in pieces of 32 KiB that
    // makes at least 8 pieces, and with 60 ms between them the transfer lasts about half a second,
    // long enough for values between 0 and 1 to be seen.
    const auto package = tarGz ({ folder ("Quorvela/"), file ("Quorvela/Quorvela", "#!/bin/sh\n", 0755),
                                  file ("Quorvela/data.bin", noise (256 * 1024)) });
    LocalHttpServer::Response paced { 200, {}, package };
    paced.pieceBytes = 32 * 1024;
    paced.piecePause = 60ms;
    server.route (packagePath, paced);
    server.route (signaturePath, { 200, {}, key.signatureText (package) });

    const auto manager = makeManager();
    std::vector<double> seen;
    bool onMainThread = true;
    const auto watch = manager->downloadProgress.subscribe ([&] (const double& value)
    {
        seen.push_back (value);
        // Once false it stays false, so a single call from another thread is enough to fail the
        // check at the end.
        onMainThread = onMainThread && mainQueue().isMainThread();
    });
    manager->downloadAndInstall (packageURL());
    ASSERT_TRUE (finishes (*manager));
    ASSERT_TRUE (manager->promptRestart.get()) << manager->errorMessage.get().value_or ("");

    // Three is the least that can show a start, a point partway and the end.
    ASSERT_GE (seen.size(), 3u);
    EXPECT_EQ (seen.front(), 0.0) << "a download starts from 0";
    EXPECT_EQ (seen.back(), 1.0);
    // Equal neighbours count as sorted, so a value may be reported twice, but the progress may not
    // go back.
    EXPECT_TRUE (std::is_sorted (seen.begin(), seen.end()));
    EXPECT_TRUE (std::any_of (seen.begin(), seen.end(), [] (double value) { return value > 0.0 && value < 1.0; }))
        << "the screen sees the transfer partway";
    EXPECT_TRUE (onMainThread);
}

// One way for an install to fail. The name becomes part of the test's name, so it may hold only
// letters and digits. The reason is a fragment looked for anywhere in the message, not the whole
// text.
struct FailedInstallCase
{
    const char* name;
    // Takes the whole fixture, so a case can sign with its key, sign with a foreign one or leave a
    // route out.
    std::function<void (SelfUpdate&)> serve;
    const char* reason;
};

// Joining the fixture with the parameter gives each case its own home, server and key, so no case
// sees what another one served or installed.
class FailedInstall : public SelfUpdate, public ::testing::WithParamInterface<FailedInstallCase>
{
};

// Each package that is not the signed app fails with the install message and leaves the
// installed version as it was.
TEST_P (FailedInstall, ReportsTheReasonAndLeavesTheInstallAlone)
{
    // The routes have to exist before the download starts, since a path without one is answered
    // with HTTP 404.
    GetParam().serve (*this);
    const auto manager = makeManager();
    manager->downloadAndInstall (packageURL());
    ASSERT_TRUE (finishes (*manager));

    const auto message = manager->errorMessage.get().value_or ("");
    EXPECT_TRUE (message.starts_with ("Failed to install update: ")) << message;
    EXPECT_NE (message.find (GetParam().reason), std::string::npos) << message;
    EXPECT_FALSE (manager->isUpdating.get());
    EXPECT_FALSE (manager->promptRestart.get());
    EXPECT_EQ (installedVersion(), "1.0");
    EXPECT_TRUE (nothingSetAside());
    EXPECT_TRUE (pumpUntil ([&] { return noAttemptFolderLeft(); }));
}

// The cases follow the order of the checks. A route left out gives the HTTP 404 cases: one serves
// only the package, another only the signature. Then come signatures that do not fit, such as one
// made with the right key over version 2.1 while 2.0 is served. The last four are correctly
// signed, so they show that a good signature does not spare a package the checks on its content.
INSTANTIATE_TEST_SUITE_P (Packages, FailedInstall, ::testing::Values (
    FailedInstallCase { "SignatureOfOtherBytes", [] (SelfUpdate& t) { t.serve (appPackage ("2.0"), t.key.signatureText (appPackage ("2.1"))); },
                        "does not match the update key" },
    FailedInstallCase { "SignedByAnotherKey", [] (SelfUpdate& t) { t.serve (appPackage ("2.0"), SigningKey().signatureText (appPackage ("2.0"))); },
                        "does not match the update key" },
    FailedInstallCase { "SignatureNoSignature", [] (SelfUpdate& t) { t.serve (appPackage ("2.0"), "not a signature"); },
                        "no Ed25519 signature in base64" },
    FailedInstallCase { "SignatureMissing", [] (SelfUpdate& t) { t.server.route (packagePath, { 200, {}, appPackage ("2.0") }); },
                        "the package's signature cannot be fetched (HTTP 404)" },
    FailedInstallCase { "ErrorPageInsteadOfThePackage", [] (SelfUpdate& t) { t.server.route (signaturePath, { 200, {}, "x" }); },
                        "the server answered HTTP 404 instead of the package" },
    FailedInstallCase { "NoFolderNamedAfterTheApp", [] (SelfUpdate& t) { t.serveSigned (appPackage ("2.0", "Other")); },
                        "the package holds no folder \"Quorvela\" at its top level" },
    FailedInstallCase { "FolderWithoutTheProgram", [] (SelfUpdate& t) { t.serveSigned (tarGz ({ file ("Quorvela/version.txt", "2.0") })); },
                        "holds no program \"Quorvela\"" },
    FailedInstallCase { "SignedButHostile", [] (SelfUpdate& t) { t.serveSigned (tarGz ({ file ("Quorvela/../../escape", "x") })); },
                        "\"..\" is not accepted" },
    FailedInstallCase { "SignedButNoArchive", [] (SelfUpdate& t) { t.serveSigned ("<html>maintenance</html>"); },
                        "not a gzip-compressed tar archive" }),
    [] (const ::testing::TestParamInfo<FailedInstallCase>& each) { return std::string (each.param.name); });

// A request that must be turned down before the network is used, and the start of the message it
// must give.
struct RefusalCase
{
    const char* name;
    std::string url;      // relative to the server, or a whole address
    std::string keyText;  // "<key>" for the test's key
    bool loopbackHttp;
    // When set, the manager is made without an installation.
    bool plugIn;
    const char* message;
};

class RefusedAtOnce : public SelfUpdate, public ::testing::WithParamInterface<RefusalCase>
{
};

// What cannot end in an install asks nothing of the network.
TEST_P (RefusedAtOnce, FailsWithoutARequest)
{
    const auto& c = GetParam();
    // A good signed package is on offer, so a request that slipped through would show in the
    // server's count.
    serveSigned (appPackage ("2.0"));
    if (c.keyText != "<key>")
        keyText = c.keyText;
    auto installed = installation();
    installed.allowLoopbackHttp = c.loopbackHttp;
    const auto manager = makeManager (c.plugIn ? std::nullopt : std::optional (installed));

    // An address that starts with "/" is completed with the local server's address, whose port is
    // known only once the server runs. Any other is passed on as it stands.
    manager->downloadAndInstall (c.url.starts_with ("/") ? server.url (c.url) : c.url);
    // There is no event to wait for when nothing should happen, so the queue is pumped for a fixed
    // 200 ms to give a stray request or a late result time to show.
    mainQueue().pumpUntil ([] { return false; }, 200ms);

    EXPECT_TRUE (manager->errorMessage.get().value_or ("").starts_with (c.message)) << manager->errorMessage.get().value_or ("");
    EXPECT_FALSE (manager->isUpdating.get());
    EXPECT_EQ (server.totalRequests(), 0);
    EXPECT_EQ (installedVersion(), "1.0");
}

// PlainHttpToAnotherHost has loopback HTTP allowed and is still refused, so the exception covers
// less than it may seem. The two key cases differ as well: an empty setting and an unusable key
// have messages of their own.
INSTANTIATE_TEST_SUITE_P (Requests, RefusedAtOnce, ::testing::Values (
    RefusalCase { "NoUpdateKey", packagePath, "", true, false, "Failed to install update: updates are refused while the setting \"update_public_key\" is empty" },
    RefusalCase { "KeyNotAKey", packagePath, "c2hvcnQ=", true, false, "Failed to install update: updates are refused: the setting \"update_public_key\" is no Ed25519 public key" },
    RefusalCase { "PlainHttpWhenNotAllowed", packagePath, "<key>", false, false, "Download failed: the package's address must be an https address" },
    RefusalCase { "PlainHttpToAnotherHost", "http://127.0.0.10/pkg/Quorvela.tar.gz", "<key>", true, false, "Download failed: the package's address must be an https address" },
    RefusalCase { "AnotherScheme", "file:///etc/passwd", "<key>", true, false, "Download failed: the package's address must be an https address" },
    RefusalCase { "InAPlugIn", packagePath, "<key>", true, true, "Failed to install update: updates are installed by the standalone app" }),
    [] (const ::testing::TestParamInfo<RefusalCase>& each) { return std::string (each.param.name); });

TEST_F (SelfUpdate, FoldersLeftByEarlierAttemptsAreRemovedAndNeverTaken)
{
    // Crashed attempts left an unpacked app ready to move; this attempt's package holds none.
    const auto updates = home / ".cache" / "Quorvela" / "updates";
    const auto crashed = updates / "attempt-crashed";  // its lock file is held by no one
    const auto unlocked = updates / "attempt-unlocked"; // it never got one, long ago
    const auto live = updates / "attempt-live";          // another attempt holds it
    for (const auto& stale : { crashed, unlocked, live })
    {
        // The odd version marks the leftovers: if an attempt ever took an app from one of these
        // folders, installedVersion would read 6.6.6.
        writeInstalledApp (stale / "unpacked" / "Quorvela", "6.6.6");
        writeBytes (stale / "package.tar.gz", appPackage ("6.6.6"));
    }
    writeBytes (crashed / UpdateAttemptFolder::lockName, "");
    // Without a lock file, age is what tells an abandoned folder from one just being made. The
    // time is set after the writes above because creating an entry in a folder renews the folder's
    // own modification time.
    fs::last_write_time (unlocked, fs::file_time_type::clock::now() - 2h);
    writeBytes (live / UpdateAttemptFolder::lockName, "");
    // A flock belongs to the open file and not to the process, so this descriptor conflicts with
    // another open of the same file even though the test and the manager share one process.
    const int held = ::open ((live / UpdateAttemptFolder::lockName).c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_EQ (::flock (held, LOCK_EX | LOCK_NB), 0);
    // The package holds "Other" instead of "Quorvela", so this attempt has to fail. A success
    // could only come from a folder left by an earlier one.
    serveSigned (appPackage ("2.0", "Other"));
    const auto manager = makeManager();

    manager->downloadAndInstall (packageURL());
    ASSERT_TRUE (finishes (*manager));
    EXPECT_NE (manager->errorMessage.get().value_or ("").find ("holds no folder \"Quorvela\""), std::string::npos);
    EXPECT_EQ (installedVersion(), "1.0");
    EXPECT_FALSE (fs::exists (crashed));
    EXPECT_FALSE (fs::exists (unlocked));
    EXPECT_TRUE (fs::exists (live / "unpacked")) << "a folder another attempt holds stays";
    ::close (held);
}

// Both cases run in one fixture and share the install folder, so each has to leave version 1.0 in
// place for whatever follows.
TEST_F (SelfUpdate, AFailedMoveIntoPlacePutsTheInstalledVersionBack)
{
    serveSigned (appPackage ("2.0"));
    struct Case
    {
        const char* name;
        bool rollbackFails;
        const char* reason;
    };
    for (const auto& c : { Case { "rolled back", false, "the new version cannot be moved into place, so the installed version was put back: " },
                           Case { "kept aside", true, "and the installed version could not be put back, so it is kept at " } })
    {
        SCOPED_TRACE (c.name);
        auto installed = installation();
        // Declared outside the lambda because the checks after the install read it. The manager
        // chooses the name, so the test learns it only by watching the moves.
        fs::path aside;
        installed.moveFolder = [&] (const fs::path& from, const fs::path& to)
        {
            // An install makes up to three moves, told apart by their ends. From installFolder
            // means setting the old version aside; to installFolder from a parent named "unpacked"
            // means moving the new one in; any other move to installFolder puts the old one back.
            // In the case "rolled back" only the second fails, in "kept aside" the second and the
            // third.
            const bool movingIn = to == installFolder && from.parent_path().filename() == "unpacked";
            const bool puttingBack = to == installFolder && ! movingIn;
            // Throws before anything is moved, so both folders stay where they were, as with a
            // rename that was refused.
            if (movingIn || (puttingBack && c.rollbackFails))
                throw fs::filesystem_error ("cannot move", from, to, std::make_error_code (std::errc::device_or_resource_busy));
            if (from == installFolder)
                aside = to;
            moveFolderIntoPlace (from, to);
        };
        const auto manager = makeManager (installed);
        manager->downloadAndInstall (packageURL());
        ASSERT_TRUE (finishes (*manager));

        const auto message = manager->errorMessage.get().value_or ("");
        EXPECT_NE (message.find (c.reason), std::string::npos) << message;
        EXPECT_FALSE (manager->promptRestart.get());
        if (c.rollbackFails)
        {
            EXPECT_NE (message.find (aside.string()), std::string::npos) << "the message says where the old version is";
            EXPECT_EQ (readBytes (aside / "version.txt"), "1.0") << "nothing of it is lost";
            // The manager could not put the old version back, so the test does it by hand and the
            // install folder is whole again.
            fs::rename (aside, installFolder);
        }
        else
        {
            EXPECT_EQ (installedVersion(), "1.0");
            EXPECT_TRUE (nothingSetAside());
        }
    }
}

TEST_F (SelfUpdate, CancelDropsAPackageThatArrivesLaterButShowsATransferThatFails)
{
    for (const bool transferFails : { false, true })
    {
        SCOPED_TRACE (transferFails ? "failing transfer" : "completing transfer");
        // Each pass gets its own server, so its request counts start from zero. With a shared one,
        // the wait for the first request would already be satisfied by the pass before.
        LocalHttpServer held;
        LocalHttpServer::Response answer { 200, {}, appPackage ("2.0") };
        // The answer is held back until release is called, so the cancel is certain to come before
        // the transfer ends.
        answer.hold = true;
        answer.drop = transferFails;
        held.route (packagePath, answer);
        held.route (signaturePath, { 200, {}, key.signatureText (appPackage ("2.0")) });
        const auto manager = makeManager();

        manager->downloadAndInstall (held.url (packagePath));
        ASSERT_TRUE (held.waitForRequests (packagePath, 1));
        manager->cancel();
        EXPECT_FALSE (manager->isUpdating.get());
        held.release();

        if (transferFails)
        {
            // The cancel does not silence a failure: the error still arrives, though the manager
            // is no longer updating.
            ASSERT_TRUE (pumpUntil ([&] { return manager->errorMessage.get().has_value(); }));
            EXPECT_TRUE (manager->errorMessage.get()->starts_with ("Download failed: ")) << *manager->errorMessage.get();
        }
        else
        {
            // The request for the signature proves that the cancelled transfer ran on to its end,
            // and the vanished folder that its result was handled. Only after both does a missing
            // error message mean anything.
            ASSERT_TRUE (held.waitForRequests (signaturePath, 1));
            ASSERT_TRUE (pumpUntil ([&] { return noAttemptFolderLeft(); }));
            EXPECT_FALSE (manager->errorMessage.get().has_value());
        }
        EXPECT_FALSE (manager->isUpdating.get());
        EXPECT_FALSE (manager->promptRestart.get());
        EXPECT_EQ (installedVersion(), "1.0");
    }
}

// A cancel alone lets the transfer run on, while a new download stops it. The end of the stopped
// one must then not be taken for the retry's own result, or the retry would show an error it never
// had.
TEST_F (SelfUpdate, ARetryStopsTheCancelledTransferWhoseEndNoLongerCounts)
{
    LocalHttpServer::Response held { 200, {}, appPackage ("2.0") };
    held.hold = true;
    server.route (packagePath, held);
    server.route (signaturePath, { 200, {}, key.signatureText (appPackage ("2.0")) });
    const auto manager = makeManager();

    manager->downloadAndInstall (packageURL());
    ASSERT_TRUE (server.waitForRequests (packagePath, 1));
    manager->cancel();
    manager->downloadAndInstall (packageURL());
    // The first transfer is stopped, its failure dropped; the retry asks again.
    ASSERT_TRUE (server.waitForRequests (packagePath, 2, 30s));
    server.release();
    ASSERT_TRUE (finishes (*manager));
    EXPECT_FALSE (manager->errorMessage.get().has_value()) << manager->errorMessage.get().value_or ("");
    EXPECT_TRUE (manager->promptRestart.get());
    EXPECT_EQ (installedVersion(), "2.0");
}

TEST_F (SelfUpdate, AManagerGoneBeforeTheTransferEndsIsLeftAlone)
{
    LocalHttpServer::Response held { 200, {}, appPackage ("2.0") };
    held.hold = true;
    server.route (packagePath, held);
    server.route (signaturePath, { 200, {}, key.signatureText (appPackage ("2.0")) });
    auto manager = makeManager();
    manager->downloadAndInstall (packageURL());
    ASSERT_TRUE (server.waitForRequests (packagePath, 1));

    // The test lets go of its manager while the answer is still held, so the transfer ends with no
    // one to report to. The attempt's folder must be removed all the same, and nothing may be
    // installed.
    manager.reset();
    server.release();
    EXPECT_TRUE (pumpUntil ([&] { return noAttemptFolderLeft(); }));
    EXPECT_EQ (installedVersion(), "1.0");
}

TEST_F (SelfUpdate, ADevelopmentBuildReplacesNothingAndOffersTheRestartAtOnce)
{
    // This text is no signature and would fail a normal install, as the case SignatureNoSignature
    // shows. Reaching the restart prompt shows that a development build does not depend on it.
    serve (appPackage ("2.0"), "unchecked");
    auto installed = installation();
    installed.developmentBuild = true;
    const auto manager = makeManager (installed);

    manager->downloadAndInstall (packageURL());
    ASSERT_TRUE (finishes (*manager));
    EXPECT_TRUE (manager->promptRestart.get());
    EXPECT_FALSE (manager->errorMessage.get().has_value());
    EXPECT_EQ (installedVersion(), "1.0");
}

TEST_F (SelfUpdate, TheRestartStartsTheNewProgramByItsPathAndThenQuits)
{
    // A folder name the shell would read as commands if it ever saw it as text.
    installFolder = home / "opt" / "Quor vela $(touch injected) \"'; touch injected2" / "Quorvela";
    // Has to come before installation is called, since that copies the folder. It also writes a
    // second app, because the constructor put its own under the old path.
    writeInstalledApp (installFolder, "1.0");
    serveSigned (appPackage ("2.0"));
    auto installed = installation();
    // Only the real launch function is taken from here. The folder and the quit recorder stay the
    // fixture's, so a true program is started while the test process lives on.
    const auto running = UpdateInstallation::runningExecutable ([] {});
    installed.launch = running.launch;
    const auto manager = makeManager (installed);

    manager->relaunch();
    EXPECT_TRUE (launched.empty() && quits == 0) << "nothing restarts before an install";

    manager->downloadAndInstall (packageURL());
    ASSERT_TRUE (finishes (*manager));
    ASSERT_TRUE (manager->promptRestart.get()) << manager->errorMessage.get().value_or ("");
    manager->relaunch();
    EXPECT_EQ (quits, 0) << "the quit comes a moment later";
    ASSERT_TRUE (pumpUntil ([&] { return quits == 1; }));

    const auto marker = home / "relaunched";
    // Another process writes the file, and it can exist for a moment before it has content, so the
    // wait asks for both.
    ASSERT_TRUE (pumpUntil ([&] { return fs::exists (marker) && ! readBytes (marker).empty(); }));
    EXPECT_EQ (readBytes (marker), (installFolder / "Quorvela").string()) << "the new program, by its own path";
    // A shell that read the folder's name as text would run the two touch commands in it and leave
    // these files in the current folder.
    EXPECT_FALSE (fs::exists (fs::current_path() / "injected"));
    EXPECT_FALSE (fs::exists (fs::current_path() / "injected2"));
}

TEST_F (SelfUpdate, ARestartThatCannotStartLeavesTheAppRunningAndSaysSo)
{
    serveSigned (appPackage ("2.0"));
    auto installed = installation();
    // Stands for a launch that fails outright. The exception's text must come through at the end
    // of the error message.
    installed.launch = [] (const fs::path&) { throw std::runtime_error ("no shell"); };
    const auto manager = makeManager (installed);
    manager->downloadAndInstall (packageURL());
    ASSERT_TRUE (finishes (*manager));

    manager->relaunch();
    // A successful restart quits only a moment later, so a zero count right after relaunch would
    // prove nothing. The queue is pumped for 300 ms first.
    mainQueue().pumpUntil ([] { return false; }, 300ms);
    EXPECT_EQ (quits, 0);
    EXPECT_EQ (manager->errorMessage.get(), "Failed to install update: the new version cannot be started: no shell");
    EXPECT_FALSE (manager->isUpdating.get());
}

TEST_F (SelfUpdate, APackageMadeByTheReleaseScriptInstalls)
{
    // The built folder is named "Standalone", while an install accepts only a package with
    // "Quorvela" at its top level, so the script has to rename it on packing.
    const auto app = home / "built" / "Standalone";
    writeInstalledApp (app, "3.0");
    const auto out = home / "release";
    const auto signingKey = home / "update-key.pem";
    // A fresh key pair for each run, made with the same tool a release would need, so no signing
    // key has to be kept among the tests.
    ChildProcess keygen ({ "/usr/bin/openssl", "genpkey", "-algorithm", "ed25519", "-out", signingKey.string() });
    ASSERT_TRUE (keygen.endsWithin (30s) && keygen.endedCleanly());
    ChildProcess script ({ test::sourcePath ("scripts/make-update-package.sh").string(), app.string(), signingKey.string(), out.string() },
                         ChildProcess::Console::captured);
    ASSERT_TRUE (script.endsWithin (60s) && script.endedCleanly()) << script.console();

    // From here on the manager must use the key that the script wrote, because the package is
    // signed with the new key and not with the fixture's.
    keyText = readBytes (out / "Quorvela.pub");
    serve (readBytes (out / "Quorvela.tar.gz"), readBytes (out / "Quorvela.tar.gz.sig"));
    const auto manager = makeManager();
    manager->downloadAndInstall (packageURL());
    ASSERT_TRUE (finishes (*manager));
    EXPECT_TRUE (manager->promptRestart.get()) << manager->errorMessage.get().value_or ("");
    EXPECT_EQ (installedVersion(), "3.0");
}

TEST (UpdateInstallation, TheRunningExecutableIsThisProcessInItsBuildTree)
{
    bool quit = false;
    const auto running = UpdateInstallation::runningExecutable ([&] { quit = true; });
    // On Linux this link leads to the program file of the running process, which gives an answer
    // independent of the code under test.
    const auto self = fs::read_symlink ("/proc/self/exe");
    EXPECT_EQ (running.installFolder, self.parent_path());
    EXPECT_EQ (running.executableName, self.filename().string());
    EXPECT_TRUE (running.developmentBuild) << "a test program runs from its build tree";
    // Plain HTTP is opened only by the fixture. The description of the real program leaves it off.
    EXPECT_FALSE (running.allowLoopbackHttp);
    running.quit();
    EXPECT_TRUE (quit);
}

} // namespace
} // namespace qv
