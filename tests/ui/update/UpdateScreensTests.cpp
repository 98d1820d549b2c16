// The update screens, painted headless and driven through their buttons: the texts of the sheet
// in each state of the manager, the version decisions and the alert that comes back.
#include "ui/update/UpdateAvailableView.h"
#include "ui/update/UpdateManagerView.h"
#include "ui/update/UpdateScreenText.h"
#include "ui/update/VersionNotSupportedAlert.h"

#include "online/UpdateManager.h"
#include "online/VersionCheck.h"
#include "platform/secrets/SecretStore.h"
#include "plugin/state/GlobalState.h"
#include "ui/controls/StyledButton.h"

#include "support/JuceEnvironment.h"
#include "support/LocalHttpServer.h"
#include "support/MessageLoop.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv {
namespace {

using namespace std::chrono_literals;

// The initialiser exists for its side effect: it registers the JUCE environment during static
// initialisation, before the tests run. GoogleTest takes ownership of the object, so nothing here
// deletes it.
const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new testing::JuceEnvironment());

void runMessages()
{
    // JUCE's triggerClick only posts a message, so a button's handler has not run until the posted
    // messages are dispatched here.
    testing::runPostedMessages();
}

// Compares whole strings, so a text counts as shown only when it equals one entry exactly, line
// breaks and trailing spaces included.
bool shows (const std::vector<std::string>& texts, const std::string& text)
{
    return std::find (texts.begin(), texts.end(), text) != texts.end();
}

// The package address is fixed and the release notes are left out, so a sheet over this record
// shows the notes text that fills in for missing ones.
PayloadGlobalData offering (std::optional<std::string> latest, std::optional<std::string> minimum = std::nullopt)
{
    return { std::move (latest), std::move (minimum), "https://example.com/Quorvela.tar.gz", std::nullopt };
}

// A version one above the running one in its first part.
std::string newerVersion()
{
    // If the running version were 2.1, the first part 2 would become 3 and the result "3.0".
    // Deriving it from the running version keeps the tests valid when that version is raised. The
    // first part must be a number, as std::stoi throws otherwise.
    return std::to_string (std::stoi (versionComponents (runningVersion()).front()) + 1) + ".0";
}

TEST (UpdateScreenText, TheCaptionCutsThePercentageTowardZero)
{
    // The 0.999 row tells cutting from rounding: rounding would already announce 100% while the
    // download is still running.
    const std::pair<double, const char*> cases[] = { { 0.0, "Updating... 0%" }, { 0.425, "Updating... 42%" },
                                                     { 0.999, "Updating... 99%" }, { 1.0, "Updating... 100%" } };
    for (const auto& [progress, caption] : cases)
        EXPECT_EQ (UpdateScreenText::updatingCaption (progress), caption) << progress;
}

TEST (UpdateScreenText, TheVersionLinesAndTheNotesStandIn)
{
    // The space before the line break belongs to the expected text. Missing notes give a fixed
    // text, while given ones pass through unchanged.
    EXPECT_EQ (UpdateScreenText::versionText ("2.1", "2.0"), "Version 2.1 is available. \nYou're currently on 2.0");
    EXPECT_EQ (UpdateScreenText::releaseNotes (std::nullopt), "- New bugfix\n- Other cool stuff");
    EXPECT_EQ (UpdateScreenText::releaseNotes ("Faster"), "Faster");
}

TEST (UpdateScreenText, OnlyAnAddressThatFormsAURLIsUsed)
{
    // The rejected rows are, in order: no address, an empty one, one without a scheme, a scheme
    // without a host, a space in the host, an empty scheme and a scheme that starts with a digit.
    const std::pair<std::optional<std::string>, bool> cases[] = {
        { "https://example.com/p.tar.gz", true }, { "http://127.0.0.1:8080/p", true }, { std::nullopt, false },
        { "", false }, { "example.com/p.tar.gz", false }, { "https://", false }, { "https://exa mple.com", false },
        { "://example.com", false }, { "1http://example.com", false },
    };
    for (const auto& [url, valid] : cases)
    {
        PayloadGlobalData data;
        data.packageUrl = url;
        EXPECT_EQ (UpdateScreenText::packageAddress (data).has_value(), valid) << url.value_or ("<none>");
    }
    // Having no record at all is a separate case from a record without an address, and gives no
    // address either.
    EXPECT_FALSE (UpdateScreenText::packageAddress (std::nullopt).has_value());
}

//==============================================================================

// An installation that is never used: the manager of the standalone app.
UpdateInstallation standaloneApp (const std::filesystem::path& folder)
{
    UpdateInstallation installation;
    installation.installFolder = folder;
    installation.executableName = "Quorvela";
    // The retry test downloads from a local HTTP server, which is why loopback HTTP is allowed
    // here.
    installation.allowLoopbackHttp = true;
    return installation;
}

// A sheet over a standalone app's manager of its own, with the addresses it opens collected.
class Sheet : public ::testing::Test
{
protected:
    // Each test starts from version 9.0 on offer. A test that replaces the manager has to set the
    // data again, because it was given to the old one.
    Sheet()
    {
        manager->updateData = offering ("9.0");
    }

    // The sheet is built over the manager held at this moment, so a test sets or replaces the
    // manager first. Both callbacks capture the fixture, so a sheet must not outlive it; the tests
    // keep theirs as locals.
    std::unique_ptr<UpdateAvailableView> makeSheet()
    {
        auto sheet = std::make_unique<UpdateAvailableView> (manager, [this] { ++dismissals; },
                                                            [this] (const std::string& address) { opened.push_back (address); });
        sheet->refresh();
        return sheet;
    }

    // Presses a button the way a user would: find it by its text, trigger it, dispatch the posted
    // click, then refresh so that the sheet takes up what the handler changed in the manager. A
    // failed ASSERT leaves only this helper, and the calling test goes on.
    void click (UpdateAvailableView& sheet, const std::string& text)
    {
        auto* button = sheet.button (text);
        ASSERT_NE (button, nullptr) << "no button \"" << text << "\"";
        button->triggerClick();
        runMessages();
        sheet.refresh();
    }

    // Declared before the manager because the manager's initialiser builds its install folder from
    // it. Members are destroyed in reverse order, so the folder also outlives the fixture's hold
    // on the manager.
    testing::TemporaryHome home;
    std::shared_ptr<UpdateManager> manager = std::make_shared<UpdateManager> (UpdateManager::PublicKeySource {}, standaloneApp (home / "opt"));
    int dismissals = 0;
    std::vector<std::string> opened;
};

TEST_F (Sheet, EachStateOfTheManagerShowsItsContentAndButtons)
{
    struct Case
    {
        const char* state;
        bool updating;
        bool restart;
        std::optional<std::string> error;
        std::vector<std::string> texts;
    };
    const auto version = UpdateScreenText::versionText ("9.0", runningVersion());
    // The rows also fix which state wins. In "installed" both flags are set, and the restart
    // button replaces Cancel although isUpdating is still true. In "failed" the error takes the
    // place of the version text.
    const Case cases[] = {
        { "idle", false, false, std::nullopt, { version, "Release Notes:", "- New bugfix\n- Other cool stuff", "Skip", "Update" } },
        { "downloading", true, false, std::nullopt, { version, "Release Notes:", "Updating... 42%", "Cancel" } },
        { "failed", false, false, "Download failed: no route", { "Error:", "Download failed: no route", "Download Manually", "Skip", "Retry" } },
        { "installed", true, true, std::nullopt, { version, "Updating... 42%", "Restart Quorvela" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.state);
        // All four values are written in every round, so nothing carries over from the previous
        // case. They are set before makeSheet, which builds a new sheet for each case. The 0.425
        // is cut to the 42% in the table.
        manager->downloadProgress = 0.425;
        manager->isUpdating = c.updating;
        manager->promptRestart = c.restart;
        manager->errorMessage = c.error;
        const auto sheet = makeSheet();
        const auto texts = sheet->shownTexts();
        for (const auto& text : c.texts)
            EXPECT_TRUE (shows (texts, text)) << "missing \"" << text << "\"";
        // These five texts tell the states apart. Each must be missing unless the case lists it,
        // so "downloading" may show Cancel but not Update, Retry, the restart button or the error
        // heading.
        for (const auto* absent : { "Update", "Retry", "Cancel", "Restart Quorvela", "Error:" })
        {
            if (std::find (c.texts.begin(), c.texts.end(), absent) == c.texts.end())
            {
                EXPECT_FALSE (shows (texts, absent)) << "\"" << absent << "\" shows";
            }
        }

        // Painted headless: the panel is drawn in the middle of the sheet.
        const auto image = sheet->createComponentSnapshot (sheet->getLocalBounds());
        // Alpha runs from 0 to 255, so a value above 200 means that a nearly opaque panel was
        // painted at the centre, where an empty image would give 0.
        EXPECT_GT (image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2).getAlpha(), 200);
    }
}

TEST_F (Sheet, TheProgressCaptionFollowsTheDownloadWithoutARebuild)
{
    manager->isUpdating = true;
    const auto sheet = makeSheet();
    // Neither refresh nor runMessages is called inside the loop, so the caption has to follow
    // downloadProgress on its own. The updating state is set before the sheet is built, because
    // the caption belongs to that state.
    for (const auto& [progress, caption] : { std::pair { 0.0, "Updating... 0%" }, std::pair { 0.999, "Updating... 99%" },
                                             std::pair { 1.0, "Updating... 100%" } })
    {
        manager->downloadProgress = progress;
        EXPECT_TRUE (shows (sheet->shownTexts(), caption)) << caption;
    }
}

TEST_F (Sheet, SkipAndCancelCloseTheSheetAndCancelStopsTheUpdating)
{
    // The dismissal callback only counts, so the sheet stays alive after Skip and can be used
    // again for Cancel.
    const auto sheet = makeSheet();
    click (*sheet, "Skip");
    EXPECT_EQ (dismissals, 1);

    // The flag is set by hand and no download runs. The refresh is needed before the click, since
    // Cancel is found among the buttons of the updating state.
    manager->isUpdating = true;
    sheet->refresh();
    click (*sheet, "Cancel");
    // The count adds up over the test: one dismissal from Skip and one from Cancel.
    EXPECT_EQ (dismissals, 2);
    EXPECT_FALSE (manager->isUpdating.get());
}

TEST_F (Sheet, RetryBringsTheVersionTextAndTheProgressBack)
{
    testing::LocalHttpServer server;
    testing::LocalHttpServer::Response held { 200, {}, "package" };
    // The server keeps its answer back, so the download stays at 0% while the texts are checked.
    held.hold = true;
    server.route ("/Quorvela.tar.gz", held);
    // Replaced before makeSheet, so that the sheet works on this manager. It gets a key source and
    // its own install folder, unlike the fixture's manager, whose source is empty.
    manager = std::make_shared<UpdateManager> ([] { return std::string (43, 'A') + "="; }, standaloneApp (home / "opt" / "Quorvela"));
    manager->updateData = PayloadGlobalData { "9.0", std::nullopt, server.url ("/Quorvela.tar.gz"), "Faster" };
    manager->errorMessage = "Download failed: no route";
    const auto sheet = makeSheet();
    ASSERT_TRUE (shows (sheet->shownTexts(), "Retry"));

    // One click has to clear the error and start the download, which brings back the version text,
    // the record's own notes, the caption and Cancel.
    click (*sheet, "Retry");
    const auto texts = sheet->shownTexts();
    EXPECT_TRUE (shows (texts, UpdateScreenText::versionText ("9.0", runningVersion())));
    EXPECT_TRUE (shows (texts, "Faster"));
    EXPECT_TRUE (shows (texts, "Updating... 0%"));
    EXPECT_TRUE (shows (texts, "Cancel"));
    // The request arrives from a download running beside the test, so it is waited for. It proves
    // that Retry reached the server and did not merely change the texts.
    EXPECT_TRUE (server.waitForRequests ("/Quorvela.tar.gz", 1));
    // The manager belongs to the fixture and outlives the local server, so the download is
    // cancelled before the held answer is let go and the server is destroyed.
    manager->cancel();
    server.release();
}

TEST_F (Sheet, WithoutAUsablePackageAddressTheButtonsDoNothing)
{
    // This text has no scheme and yields no package address. Both buttons are still present, as
    // click asserts, but pressing them must have no effect.
    manager->updateData = PayloadGlobalData { "9.0", std::nullopt, "not an address", std::nullopt };
    manager->errorMessage = "Download failed: no route";
    const auto sheet = makeSheet();
    click (*sheet, "Download Manually");
    click (*sheet, "Retry");
    EXPECT_TRUE (opened.empty());
    EXPECT_FALSE (manager->isUpdating.get());
    // A started retry would have cleared the message, so finding it unchanged shows that no
    // attempt began.
    EXPECT_EQ (manager->errorMessage.get(), "Download failed: no route") << "nothing was started";
}

TEST_F (Sheet, WhereNothingInstallsThePackageIsOfferedToFetchByHand)
{
    // A manager made without an installation reports that it cannot install. The sheet then offers
    // Download Manually in place of Update, and the click hands over the address without starting
    // a download.
    manager = std::make_shared<UpdateManager>();
    manager->updateData = offering ("9.0");
    ASSERT_FALSE (manager->installs()) << "a plug-in's manager";
    const auto sheet = makeSheet();
    EXPECT_FALSE (shows (sheet->shownTexts(), "Update"));
    click (*sheet, "Download Manually");
    EXPECT_EQ (opened, std::vector<std::string> { "https://example.com/Quorvela.tar.gz" });
    EXPECT_FALSE (manager->isUpdating.get());
}

//==============================================================================

// The update screens over an app-wide state of their own.
class Screens : public ::testing::Test
{
protected:
    Screens() { installSecretStore (std::make_shared<MemorySecretStore>()); }
    ~Screens() override
    {
        // The order matters: the view goes while the state still exists, messages it may have left
        // are dispatched, then the state goes, and the secret store is taken out last. Left to the
        // automatic member destruction, the view and the state would still be alive when the store
        // is removed.
        view.reset();
        runMessages();
        state.reset();
        installSecretStore (nullptr);
    }

    // On a second call the new view is built before the old one is destroyed, so both exist for a
    // moment. The size of 800 by 600 puts the centre at 400, 300, which the painting test samples.
    void makeView()
    {
        view = std::make_unique<UpdateManagerView> (state, [this] (const std::string& address) { opened.push_back (address); });
        view->setSize (800, 600);
    }

    testing::TemporaryHome home;
    std::shared_ptr<GlobalState> state = GlobalState::create();
    std::unique_ptr<UpdateManagerView> view;
    std::vector<std::string> opened;
};

TEST_F (Screens, EachNewRecordDecidesTheSheetAndTheAlert)
{
    struct Case
    {
        const char* name;
        std::optional<PayloadGlobalData> data;
        bool sheet;
        bool alert;
    };
    const auto running = std::string (runningVersion());
    // A higher latest version brings the sheet, and a minimum above the running version brings the
    // alert. A minimum of 0.0.1 is already met. An extra ".0" does not make a version newer, so
    // 2.1.0 would count as equal to 2.1.
    const Case cases[] = {
        { "both newer", offering (newerVersion(), newerVersion()), true, true },
        { "latest newer", offering (newerVersion(), "0.0.1"), true, false },
        { "latest the running one", offering (running + ".0"), false, false },
        { "no latest version", offering (std::nullopt), false, false },
        { "no record", std::nullopt, false, false },
    };
    // One view serves all the cases, so they also check that a sheet or an alert from an earlier
    // record goes away.
    makeView();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A record unlike the one before, so that each is a change.
        state->setGlobalData (PayloadGlobalData { "0", std::nullopt, std::nullopt, c.name });
        state->setGlobalData (c.data);
        // No messages are dispatched after the record is set, so the decision must be made within
        // setGlobalData.
        EXPECT_EQ (view->updateAvailable(), c.sheet);
        EXPECT_EQ (view->updateSheet() != nullptr, c.sheet);
        EXPECT_EQ (view->lockedVersion(), c.alert);
        EXPECT_EQ (view->alert() != nullptr, c.alert);
        bool clicks = false, childClicks = false;
        // JUCE reports through both arguments, but only the first is checked: whether the view
        // itself takes clicks. It must let them through when neither the sheet nor the alert is
        // up.
        view->getInterceptsMouseClicks (clicks, childClicks);
        EXPECT_EQ (clicks, c.sheet || c.alert) << "clicks reach the start screen while nothing shows";
    }
}

TEST_F (Screens, ARecordIsOfferedOnceWhetherItCameBeforeOrWhileTheScreensShow)
{
    // Arrived while a project showed: offered when the start screen comes.
    state->setGlobalData (offering (newerVersion()));
    makeView();
    ASSERT_NE (view->updateSheet(), nullptr);
    auto* skip = view->updateSheet()->button ("Skip");
    ASSERT_NE (skip, nullptr);
    skip->triggerClick();
    runMessages();
    EXPECT_EQ (view->updateSheet(), nullptr);

    // The same record again, or a new start screen with it: not offered again.
    state->setGlobalData (offering (newerVersion()));
    EXPECT_EQ (view->updateSheet(), nullptr);
    makeView();
    // The first view is gone by now, so the fact that this record was offered has to be remembered
    // outside the view.
    EXPECT_EQ (view->updateSheet(), nullptr);

    // Another record naming a newer version is.
    state->setGlobalData (PayloadGlobalData { newerVersion(), std::nullopt, "https://example.com/b.tar.gz", "New" });
    // The version is the same as before and only the address and the notes differ, so it is the
    // whole record that decides whether something was already offered.
    EXPECT_NE (view->updateSheet(), nullptr);
}

TEST_F (Screens, TheAlertComesBackUntilTheAppEnds)
{
    // With a minimum but no latest version, the alert shows without a sheet.
    state->setGlobalData (offering (std::nullopt, newerVersion()));
    makeView();
    ASSERT_NE (view->alert(), nullptr);

    auto* first = view->alert();
    first->downloadButton().triggerClick();
    runMessages();
    EXPECT_EQ (opened, std::vector<std::string> { "https://example.com/Quorvela.tar.gz" });
    // The alert is fetched again after each click, because the earlier pointer may refer to one
    // that has closed.
    ASSERT_NE (view->alert(), nullptr) << "it closes and opens again";

    // A plug-in's "Exit" ends nothing: the alert is back at once.
    view->alert()->exitButton().triggerClick();
    runMessages();
    ASSERT_NE (view->alert(), nullptr);

    // The standalone app quits through its own path.
    int quits = 0;
    UpdateInstallation installation;
    // The callback refers to a local counter, so it may only be called while the test body runs.
    installation.quit = [&] { ++quits; };
    state->updateManager()->setInstallation (installation);
    view->alert()->exitButton().triggerClick();
    runMessages();
    EXPECT_EQ (quits, 1);

    // Painted headless over the screen beneath.
    const auto image = view->createComponentSnapshot (view->getLocalBounds());
    // 400, 300 is the centre of the 800 by 600 view. The corner sampled next lies outside the
    // panel and needs only some cover, so there any alpha above 0 is enough.
    EXPECT_GT (image.getPixelAt (400, 300).getAlpha(), 200) << "the alert's panel in the middle";
    EXPECT_GT (image.getPixelAt (5, 5).getAlpha(), 0) << "the cover darkens the rest";
}

} // namespace
} // namespace qv
