// The self-update through the running instance: the window's version check brings the global
// data, the start screen offers the new version, and its sheet downloads, checks and installs
// the package from a local server into a stand-in install folder, up to the restart. The
// standalone app installs into the folder it runs from; a plug-in only offers the package.
#include "online/UpdateManager.h"
#include "ui/controls/SheetModalView.h"
#include "ui/controls/Theme.h"
#include "ui/update/UpdateAvailableView.h"
#include "ui/update/UpdateManagerView.h"
#include "ui/update/VersionNotSupportedAlert.h"

#include "EditorPromptsSupport.h"
#include "support/LocalHttpServer.h"
#include "support/UpdatePackages.h"

namespace qv {
namespace {

using namespace test::prompts;
namespace fs = std::filesystem;

// The fixture serves a version record, a package and its signature from a local server, and each
// test then drives the real processor and window against them. The order of calls matters: offer()
// sets the record, start() makes the processor, and only the appearing window asks for that
// record, so whatever the manager must know first goes in between. The answer arrives through the
// message loop, which is why the tests wait with runUntil or runFor before they look at the update
// screens.
constexpr const char* globalsPath = "/api/globals/app";
constexpr const char* packagePath = "/pkg/Quorvela.tar.gz";

class UpdateApp : public ::testing::Test
{
protected:
    // The settings point the instance at the local server and give it the public half of the key
    // that signs the package. They must be on disk before start() makes the processor.
    UpdateApp()
    {
        testing::writeInstalledApp (installFolder, "1.0");
        writeText (home.applicationSupport() / "settings.json",
                   R"({"online_service_base_url": ")" + server.url ("/api") + R"(", "update_public_key": ")" + key.publicKeyText() + R"("})");
        server.route (packagePath, { 200, {}, package });
        // The signature is served beside the package, at /pkg/Quorvela.tar.gz.sig, and covers
        // exactly the bytes of that package.
        server.route (std::string (packagePath) + ".sig", { 200, {}, key.signatureText (package) });
    }

    // The editor refers to the processor, so it goes first. The message loop then runs briefly
    // while the home folder, the server and the counters still exist, since members are destroyed
    // only after this body.
    ~UpdateApp() override
    {
        editor.reset();
        processor.reset();
        runFor (std::chrono::milliseconds (50));
    }

    // Call it before the window opens. The low default minimum leaves room for the sheet alone; a
    // minimum above the running version also raises the alert.
    void offer (const std::string& latest, const std::string& minimum = "0.0.1")
    {
        server.route (globalsPath, { 200, {}, R"({"latestVersionString":")" + latest + R"(","minVersionString":")" + minimum
                                                   + R"(","packageUrl":")" + server.url (packagePath) + R"(","releaseNotes":"Faster"})" });
    }

    void start()
    {
        processor = std::make_unique<QuorvelaAudioProcessor>();
        (void) processor->instance();
    }

    // What the standalone app lends its manager, pointed at the stand-in folder; the restart and
    // the quit are only counted.
    void installHere()
    {
        UpdateInstallation installation;
        installation.installFolder = installFolder;
        installation.executableName = "Quorvela";
        // The package address is the local HTTP server's. The installation the standalone app
        // makes for itself leaves this off, as the last test checks.
        installation.allowLoopbackHttp = true;
        // Both callbacks write to the fixture's members, so they may run only while the fixture
        // lives.
        installation.launch = [this] (const fs::path& program) { launched.push_back (program); };
        installation.quit = [this] { ++quits; };
        manager()->setInstallation (installation);
    }

    void openEditor()
    {
        editor = std::make_unique<QuorvelaEditor> (*processor);
        editor->setVisible (true);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    }

    // These accessors dereference the processor or the editor without a check: state() and
    // manager() need start() first, root() and sheet() an open window.
    GlobalState& state() { return *processor->instance().globalState(); }
    const std::shared_ptr<UpdateManager>& manager() { return state().updateManager(); }
    QuorvelaRootView& root() { return editor->rootView(); }
    // Null both when there are no update screens and when they hold no sheet. Ask again after each
    // click or wait, as the sheet can go away.
    UpdateAvailableView* sheet() { return root().updateScreens() != nullptr ? root().updateScreens()->updateSheet() : nullptr; }

    // Clicks the sheet's button and lets the change reach the sheet.
    void clickSheetButton (const std::string& text)
    {
        // A failed ASSERT returns from this helper only; the calling test records the failure and
        // goes on.
        ASSERT_NE (sheet(), nullptr);
        auto* button = sheet()->button (text);
        ASSERT_NE (button, nullptr) << "no button \"" << text << "\"";
        click (*button);
    }

    // Matches a whole text, so "Update" is not found in "Updating... 100%". A missing sheet gives
    // false, which lets runUntil poll this before the sheet exists.
    bool sheetShows (const std::string& text)
    {
        if (sheet() == nullptr)
            return false;
        const auto texts = sheet()->shownTexts();
        return std::find (texts.begin(), texts.end(), text) != texts.end();
    }

    // Declaration order counts: installFolder is built from home, and the constructor's body uses
    // the server, key and package.
    testing::TemporaryHome home;
    testing::LocalHttpServer server;
    testing::SigningKey key;
    // The package holds 2.0 whatever version offer() announces, so an install is recognised by
    // "2.0" in version.txt, not by "999.0".
    const std::string package = testing::appPackage ("2.0");
    fs::path installFolder = home / "opt" / "Quorvela";
    std::unique_ptr<QuorvelaAudioProcessor> processor;
    std::unique_ptr<QuorvelaEditor> editor;
    std::vector<fs::path> launched;
    int quits = 0;
};

TEST_F (UpdateApp, TheStartScreenOffersTheUpdateAndInstallsItUpToTheRestart)
{
    offer ("999.0");
    start();
    installHere();
    openEditor();
    ASSERT_FALSE (root().showsEditor()) << "no project: the start screen";
    ASSERT_TRUE (runUntil ([&] { return sheetShows ("Faster"); })) << "the version check's answer raises the sheet";

    // Painted on the window, over the start screen.
    const auto image = root().createComponentSnapshot (root().getLocalBounds());
    // The panel's bounds are in the sheet's coordinates and the snapshot is in the root's, so they
    // are converted first. A panel whose top is at 100 is sampled at row 104, in the middle of its
    // width.
    const auto panel = root().getLocalArea (&sheet()->sheet(), sheet()->sheet().panelBounds());
    const auto drawn = image.getPixelAt (panel.getCentreX(), panel.getY() + 4);
    const auto bg = Theme::named (NamedColour::bg);
    EXPECT_NEAR (drawn.getRed(), bg.getRed(), 2) << "the sheet's panel";
    EXPECT_NEAR (drawn.getGreen(), bg.getGreen(), 2);
    EXPECT_NEAR (drawn.getBlue(), bg.getBlue(), 2);

    clickSheetButton ("Update");
    ASSERT_TRUE (runUntil ([&] { return sheetShows ("Restart Quorvela"); })) << manager()->errorMessage.get().value_or ("");
    EXPECT_TRUE (sheetShows ("Updating... 100%"));
    EXPECT_EQ (testing::readBytes (installFolder / "version.txt"), "2.0");
    ASSERT_EQ (server.requestCount (packagePath), 1);

    clickSheetButton ("Restart Quorvela");
    EXPECT_EQ (sheet(), nullptr) << "the sheet closes";
    ASSERT_EQ (launched, std::vector<fs::path> { installFolder / "Quorvela" });
    // The launch is checked straight after the click, but the quit may come with a later message,
    // so it is waited for.
    ASSERT_TRUE (runUntil ([&] { return quits == 1; })) << "then the app is asked to quit";
}

TEST_F (UpdateApp, AFailedDownloadShowsTheErrorAndRetryStartsAgain)
{
    offer ("999.0");
    // Replaces the fixture's good package route. The signature route stays, so putting the package
    // back is enough for the retry to succeed.
    server.route (packagePath, { 200, {}, "", {}, false, true });
    start();
    installHere();
    openEditor();
    ASSERT_TRUE (runUntil ([&] { return sheet() != nullptr; }));

    clickSheetButton ("Update");
    ASSERT_TRUE (runUntil ([&] { return sheetShows ("Retry"); }));
    EXPECT_TRUE (sheetShows ("Error:"));
    EXPECT_TRUE (manager()->errorMessage.get().value_or ("").starts_with ("Download failed: "));

    server.route (packagePath, { 200, {}, package });
    clickSheetButton ("Retry");
    ASSERT_TRUE (runUntil ([&] { return sheetShows ("Restart Quorvela"); })) << manager()->errorMessage.get().value_or ("");
    EXPECT_EQ (testing::readBytes (installFolder / "version.txt"), "2.0");
}

TEST_F (UpdateApp, ARecordThatCameWhileAProjectShowedIsOfferedOnceOnTheStartScreen)
{
    offer ("999.0");
    start();
    installHere();
    editor = showExampleInEditor (*processor);
    // Without waiting for the record, the next check would pass merely because no answer had come
    // yet.
    ASSERT_TRUE (runUntil ([&] { return state().globalData().get().has_value(); }));
    EXPECT_EQ (root().updateScreens(), nullptr) << "nothing is offered over a project";

    processor->instance().fileManager().closeProject();
    runFor (std::chrono::milliseconds (30));
    ASSERT_FALSE (root().showsEditor());
    ASSERT_NE (sheet(), nullptr) << "the start screen offers it";
    clickSheetButton ("Skip");
    ASSERT_TRUE (runUntil ([&] { return sheet() == nullptr; }));

    // Back to a project and to the start screen again: the same record is not offered again.
    ASSERT_TRUE (processor->instance().openPackage (*GlobalState::url (GlobalState::Example::base)));
    runFor (std::chrono::milliseconds (30));
    ASSERT_TRUE (root().showsEditor());
    processor->instance().fileManager().closeProject();
    runFor (std::chrono::milliseconds (30));
    // Shows that the start screen is really back, so the missing sheet means the record was not
    // offered again.
    ASSERT_FALSE (root().showsEditor());
    EXPECT_EQ (sheet(), nullptr);
    EXPECT_EQ (server.requestCount (packagePath), 0);
}

TEST_F (UpdateApp, AVersionBelowTheMinimumKeepsTheAlertUpInAPlugIn)
{
    // No installHere() in this test: the manager keeps what a plug-in gets, which is no
    // installation.
    offer ("999.0", "998.0");
    start();
    openEditor();
    ASSERT_TRUE (runUntil ([&] { return root().updateScreens() != nullptr && root().updateScreens()->alert() != nullptr; }));
    std::vector<std::string> opened;
    // Records the address instead of opening it. The callback refers to a local list, so nothing
    // may open an address once the test's body ends.
    root().setURLOpener ([&] (const std::string& address) { opened.push_back (address); });

    click (root().updateScreens()->alert()->downloadButton());
    EXPECT_EQ (opened, std::vector<std::string> { server.url (packagePath) });
    ASSERT_NE (root().updateScreens()->alert(), nullptr);
    // A plug-in's "Exit" never ends its host: the alert comes back.
    click (root().updateScreens()->alert()->exitButton());
    EXPECT_NE (root().updateScreens()->alert(), nullptr);

    // The plug-in's sheet, beneath, offers the package to fetch by hand instead of installing.
    ASSERT_NE (sheet(), nullptr);
    // Means something only because the sheet was just found; sheetShows() is also false without
    // one.
    EXPECT_FALSE (sheetShows ("Update"));
    EXPECT_TRUE (sheetShows ("Download Manually"));
}

TEST_F (UpdateApp, TheStandaloneAppInstallsIntoTheFolderItRunsFromAPlugInNowhere)
{
    start();
    EXPECT_FALSE (manager()->installs()) << "a plug-in";
    processor.reset();

    // JUCE's AudioProcessor constructor reads this type, so it is set just before start() and put
    // back after it, or later processors would count as standalone too.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    start();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_TRUE (manager()->installs());
    const auto& installation = *manager()->installation();
    // On Linux this link names the running executable, here the test program itself.
    EXPECT_EQ (installation.installFolder, fs::read_symlink ("/proc/self/exe").parent_path());
    EXPECT_FALSE (installation.allowLoopbackHttp);
    EXPECT_TRUE (installation.developmentBuild) << "run from the build tree, it would replace nothing";
}

} // namespace
} // namespace qv
