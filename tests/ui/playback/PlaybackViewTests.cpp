/*
 * Tests the playback view from preparing a clip to saving and closing, with real media files in a
 * temporary home. The fixture builds views whose close and reveal callbacks record into its own
 * members, and reads the player's pixels from snapshots. Preparation, button clicks and exports
 * need the message loop, so the tests run it until a condition holds or a timeout passes. A test
 * that saves the clip waits for the player item first, starts the export, then runs the loop again
 * before looking at the files, the console and the buttons.
 */
#include "ui/playback/PlaybackView.h"

#include "platform/coding/Uuid.h"
#include "plugin/appstate/AppState.h"
#include "render/export/RenderExportManager.h"

#include "PlaybackTestSupport.h"
#include "render/export/ExportTestSupport.h"
#include "support/TemporaryHome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace qv {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::runMessagesFor;
using testing::runMessagesUntil;

// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// environment, so the pointer is never deleted here.
const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new testing::JuceEnvironment());

constexpr testing::Rgb clipColour { 200, 40, 40 };

// A home of its own with a red clip of half a second and a second of sine audio beside it.
class PlaybackViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both files are written afresh for each test, as one test deletes the clip and writes it
        // again.
        testing::writeSolidClip (clip, clipColour);
        testing::writeSine (audio, 1.0);
        // Rendering starts inactive, so that a close which makes it active can be told apart from
        // one that does nothing.
        appState->setRenderActive (false);
    }

    void TearDown() override
    {
        // Nothing the views posted outlives the test.
        runMessagesFor (50ms);
    }

    // Both callbacks capture the fixture and not the view, so a close or a reveal that comes after
    // the view is destroyed still has somewhere to land.
    std::unique_ptr<PlaybackView> makeView (std::optional<std::filesystem::path> recording,
                                            std::optional<std::filesystem::path> sound)
    {
        auto view = std::make_unique<PlaybackView> (std::move (recording), std::move (sound), appState,
                                                    [this] { ++closes; });
        view->setSize (480, 320);
        // Takes the place of showing the movie in a file viewer; the list tells which movies were
        // revealed and how often.
        view->exportManager().setRevealInFileViewer ([this] (const std::filesystem::path& movie)
        {
            revealed.push_back (movie);
        });
        return view;
    }

    // False after 30 seconds without an item. Callers assert on it, so a test stops there and does
    // not go on to save or compare frames.
    bool waitForPlayerItem (PlaybackView& view)
    {
        return runMessagesUntil ([&] { return view.exportManager().playerItem().get() != nullptr; }, 30s);
    }

    // Snapshots the whole view and samples it at the player's centre. The player is a direct
    // child, so its bounds are already in the snapshot's coordinates.
    static juce::Colour playerCentre (PlaybackView& view)
    {
        const auto* player = view.findChildWithID ("player");
        const auto image = view.createComponentSnapshot (view.getLocalBounds());
        return image.getPixelAt (player->getBounds().getCentreX(), player->getBounds().getCentreY());
    }

    // The cast is dereferenced unchecked: the id must belong to a direct child that is a
    // TextButton.
    static juce::TextButton& button (PlaybackView& view, const char* id)
    {
        return *dynamic_cast<juce::TextButton*> (view.findChildWithID (id));
    }

    std::vector<std::filesystem::path> recordingsFolder() const { return testing::recordingsFolder (home); }

    // Declared before the two paths, which are built from it; members are initialised in
    // declaration order.
    testing::TemporaryHome home;
    const std::filesystem::path clip = home / "clip.mp4";
    const std::filesystem::path audio = home / "audio.wav";
    std::shared_ptr<AppState> appState = std::make_shared<AppState>();
    int closes = 0;
    std::vector<std::filesystem::path> revealed;
};

using testing::isExportName;

TEST_F (PlaybackViewTest, ShowsTheClipsFramesOnceItsCompositionIsReady)
{
    auto view = makeView (clip, audio);
    // Sampled before this test runs the message loop: the centre is already painted, but not in
    // the clip's colour.
    EXPECT_TRUE (playerCentre (*view).isOpaque());
    EXPECT_FALSE (testing::isNear (playerCentre (*view), clipColour)) << "a frame before the clip was prepared";

    ASSERT_TRUE (waitForPlayerItem (*view));
    EXPECT_EQ (view->exportManager().recording(), clip);
    EXPECT_EQ (view->exportManager().audio(), audio);
    // A ready item does not yet mean a drawn frame, so the colour has a wait of its own.
    ASSERT_TRUE (runMessagesUntil ([&] { return testing::isNear (playerCentre (*view), clipColour); }, 20s))
        << playerCentre (*view).toDisplayString (false);

    // The frame is scaled to fit, keeping its shape: the 16:9 clip fills the player's height
    // (480 × 256) and leaves bars at the sides.
    const auto* player = view->findChildWithID ("player");
    const auto image = view->createComponentSnapshot (view->getLocalBounds());
    const auto bounds = player->getBounds();
    // At a height of 256 a 16:9 frame is about 455 wide, which leaves bars of about 12 on each
    // side of 480. The points 220 left and right of the centre, at 20 and 460, are therefore
    // inside the frame, while 2 and 477 are in the bars.
    for (const auto& inside : { juce::Point { bounds.getCentreX(), bounds.getY() + 1 },
                                juce::Point { bounds.getCentreX(), bounds.getBottom() - 2 },
                                juce::Point { bounds.getCentreX() - 220, bounds.getCentreY() },
                                juce::Point { bounds.getCentreX() + 220, bounds.getCentreY() } })
        EXPECT_TRUE (testing::isNear (image.getPixelAt (inside.x, inside.y), clipColour)) << inside.toString();
    for (const auto& bar : { juce::Point { bounds.getX() + 2, bounds.getCentreY() },
                             juce::Point { bounds.getRight() - 3, bounds.getCentreY() } })
        EXPECT_FALSE (testing::isNear (image.getPixelAt (bar.x, bar.y), clipColour)) << bar.toString();
}

TEST_F (PlaybackViewTest, SaveWaitsForTheExportThenShowsSavedAndLeavesTheMovieInTheRecordingsFolder)
{
    auto view = makeView (clip, audio);
    ASSERT_TRUE (waitForPlayerItem (*view));
    auto& save = button (*view, "save");
    EXPECT_EQ (save.getButtonText(), "Save");
    EXPECT_TRUE (save.isEnabled());

    ::testing::internal::CaptureStderr();
    // triggerClick posts the click, so saving starts once the loop runs and not on this line.
    save.triggerClick();
    ASSERT_TRUE (runMessagesUntil ([&] { return view->isSaving(); }, 5s));
    EXPECT_EQ (save.getButtonText(), "Wait...");
    EXPECT_FALSE (save.isEnabled());
    EXPECT_TRUE (view->findChildWithID ("progress")->isVisible());
    // A second press while the export runs starts nothing.
    save.triggerClick();
    // The direct call does not pass through the disabled button, so it is the view's own check
    // that must refuse it.
    view->saveClicked();

    const bool finished = runMessagesUntil ([&] { return ! view->isSaving(); }, 60s);
    // The capture ends before the assertion below; a failed ASSERT returns from the test and would
    // leave stderr redirected.
    const auto console = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE (finished);
    EXPECT_TRUE (view->isSaved());
    EXPECT_THAT (console, HasSubstr ("Saved true"));
    EXPECT_FALSE (save.isVisible());
    EXPECT_TRUE (view->findChildWithID ("saved")->isVisible());
    EXPECT_FALSE (view->findChildWithID ("progress")->isVisible());
    EXPECT_FLOAT_EQ (view->exportManager().progress().get(), 1.0f);

    const auto files = recordingsFolder();
    ASSERT_EQ (files.size(), 1u);
    EXPECT_TRUE (isExportName (files[0].filename().string())) << files[0];
    // Equal to the list of one file: the movie was revealed once, and the extra presses led to no
    // second export.
    EXPECT_EQ (revealed, files);
    const auto movie = testing::readBack (files[0]);
    EXPECT_EQ (movie.video.size(), 1u);
    EXPECT_EQ (movie.audio.size(), 1u);

    // Saved stays saved: "Save" does not come back.
    view->saveClicked();
    EXPECT_FALSE (view->isSaving());
    EXPECT_EQ (recordingsFolder().size(), 1u);
}

TEST_F (PlaybackViewTest, AFailedExportBringsSaveBackAndCanBeTriedAgain)
{
    auto view = makeView (clip, audio);
    ASSERT_TRUE (waitForPlayerItem (*view));
    // The player item exists by now, so it is the export that meets the missing file.
    std::filesystem::remove (clip);

    ::testing::internal::CaptureStderr();
    view->saveClicked();
    // The direct call sets the saving state before it returns; no loop has to run first, unlike
    // after triggerClick.
    EXPECT_TRUE (view->isSaving());
    const bool finished = runMessagesUntil ([&] { return ! view->isSaving(); }, 60s);
    const auto console = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE (finished);

    EXPECT_THAT (console, HasSubstr ("Saved false"));
    EXPECT_THAT (console, Not (HasSubstr ("Saved true")));
    EXPECT_FALSE (view->isSaved());
    auto& save = button (*view, "save");
    EXPECT_TRUE (save.isVisible());
    EXPECT_TRUE (save.isEnabled());
    EXPECT_EQ (save.getButtonText(), "Save");
    EXPECT_FALSE (view->findChildWithID ("saved")->isVisible());
    EXPECT_TRUE (recordingsFolder().empty());
    EXPECT_TRUE (revealed.empty());

    // With the recording back, the same view saves.
    testing::writeSolidClip (clip, clipColour);
    view->saveClicked();
    // Waits for saved and not for the end of saving, so another failed export would run into the
    // timeout and fail here.
    ASSERT_TRUE (runMessagesUntil ([&] { return view->isSaved(); }, 60s));
    EXPECT_EQ (recordingsFolder().size(), 1u);
}

TEST_F (PlaybackViewTest, WithoutARecordingThePlayerStaysEmptyAndSaveReturnsAtOnce)
{
    auto view = makeView (std::nullopt, audio);
    // Kept as the reference: after half a second of messages the centre must still have this very
    // colour.
    const auto empty = playerCentre (*view);
    runMessagesFor (500ms);
    EXPECT_EQ (view->exportManager().playerItem().get(), nullptr);
    EXPECT_FALSE (view->exportManager().recording().has_value());
    EXPECT_EQ (playerCentre (*view), empty);

    ::testing::internal::CaptureStderr();
    button (*view, "save").triggerClick();
    ASSERT_TRUE (testing::runPostedMessages());
    // The result is dropped on purpose of the check below: a timeout shows up as isSaving still
    // being true.
    runMessagesUntil ([&] { return ! view->isSaving(); }, 10s);
    const auto console = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT (console, HasSubstr ("Saved false"));
    EXPECT_FALSE (view->isSaving());
    EXPECT_FALSE (view->isSaved());
    EXPECT_EQ (button (*view, "save").getButtonText(), "Save");
    EXPECT_TRUE (button (*view, "save").isEnabled());
    EXPECT_TRUE (recordingsFolder().empty());
}

TEST_F (PlaybackViewTest, CloseAndTheBackArrowEachLeaveOnceAndMakeRenderingActive)
{
    for (const auto* id : { "close", "back" })
    {
        SCOPED_TRACE (id);
        // The fixture is shared by both rounds, so the counter and the render state go back to
        // their starting values for each button.
        closes = 0;
        appState->setRenderActive (false);
        auto view = makeView (std::nullopt, std::nullopt);
        dynamic_cast<juce::Button*> (view->findChildWithID (id))->triggerClick();
        runMessagesUntil ([&] { return closes > 0; }, 10s);
        // The wait above ends at the first close; these 50 ms give a second one time to arrive and
        // spoil the count.
        runMessagesFor (50ms);
        EXPECT_EQ (closes, 1);
        EXPECT_TRUE (appState->isRenderActive().get());
    }
}

TEST_F (PlaybackViewTest, ClosingWorksWhenTheHandlerDeletesTheViewOrTheStateIsGone)
{
    std::unique_ptr<PlaybackView> view;
    int calls = 0;
    // The handler destroys the view while its closeClicked is still running, so nothing after the
    // handler's call may use the view's members. The view is built directly because makeView's
    // handler only counts.
    view = std::make_unique<PlaybackView> (clip, audio, appState, [&] { ++calls; view.reset(); });
    view->closeClicked();
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (view, nullptr);
    EXPECT_TRUE (appState->isRenderActive().get());

    // Once the block ends the last owner is gone and the weak pointer has expired; closing must
    // then still call the handler.
    std::weak_ptr<AppState> gone;
    {
        auto shortLived = std::make_shared<AppState>();
        gone = shortLived;
    }
    PlaybackView orphan (std::nullopt, std::nullopt, gone, [&] { ++calls; });
    orphan.closeClicked();
    EXPECT_EQ (calls, 2);
}

TEST_F (PlaybackViewTest, AnExportGoesOnAfterItsViewIsClosedAndTakenDown)
{
    auto view = makeView (clip, audio);
    ASSERT_TRUE (waitForPlayerItem (*view));
    ASSERT_TRUE (runMessagesUntil ([&] { return testing::isNear (playerCentre (*view), clipColour); }, 20s));

    ::testing::internal::CaptureStderr();
    view->saveClicked();
    ASSERT_TRUE (view->isSaving());
    view->closeClicked();
    EXPECT_EQ (closes, 1);
    // The export has to finish without its view. Its reveal callback writes to the fixture, which
    // is still alive.
    view.reset();

    const bool revealedTheMovie = runMessagesUntil ([&] { return ! revealed.empty(); }, 60s);
    // Runs on a little after the first reveal, so that a second one would make the list differ
    // from the files.
    runMessagesFor (100ms);
    const auto console = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE (revealedTheMovie);
    EXPECT_THAT (console, HasSubstr ("Saved true"));
    const auto files = recordingsFolder();
    ASSERT_EQ (files.size(), 1u);
    EXPECT_TRUE (isExportName (files[0].filename().string())) << files[0];
    EXPECT_EQ (revealed, files);
}

TEST_F (PlaybackViewTest, AViewTakenDownWhileItPlaysStopsItsPlayer)
{
    // Takes the view down 0, 20 and 40 ms after its item is ready, to meet playback at different
    // moments. Nothing is asserted afterwards; the test is that destruction at the end of each
    // round goes through.
    for (int round = 0; round < 3; ++round)
    {
        auto view = makeView (clip, audio);
        ASSERT_TRUE (waitForPlayerItem (*view));
        runMessagesFor (std::chrono::milliseconds (20 * round));
    }
}

} // namespace
} // namespace qv
