/*
 * Checks the life of a Project: its starting state, changes to its track list, connecting,
 * clearing, copying and taking over, the fader gestures sent to a host, and the autosave. The
 * track tests count pings on a notification centre and look at state the project writes into its
 * tracks, such as their indexes and host hooks. The autosave tests replace the main queue with one
 * whose clock is moved by hand and the writer with one that can be held, so that overlapping
 * writes are forced and not left to timing. Connecting starts the timer; clearing and detaching
 * write once more and stop it.
 */
#include "ProjectTestSupport.h"
#include "support/RenderQueue.h"

#include "render/mix/ISFMixer.h"
#include "values/FloatValue.h"
#include "values/ManualModSources.h"
#include "values/ParameterSourceData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <limits>
#include <stdexcept>
#include <thread>

namespace qv {
namespace {

using namespace std::chrono_literals;
using test::HostTree;
using test::ManualClockQueue;
using test::PingCounter;
using test::RecordingAppState;
using test::namesOf;
using test::plainTracks;

class ProjectFixture : public ::testing::Test
{
protected:
    // Declared before the project, which gets its centre on construction and is destroyed first.
    PingCounter pings;
    std::shared_ptr<Project> project = Project::make (pings.centre);
};

TEST_F (ProjectFixture, ANewProjectIsEmptyAndHasPingedOnce)
{
    EXPECT_TRUE (project->tracks().get().empty());
    EXPECT_FALSE (project->saveInfo().get().has_value());
    EXPECT_EQ (project->masterOutput().get(), 1.0f);
    // The ping comes from make itself, so later tests compare against a count taken beforehand.
    EXPECT_EQ (pings.count, 1);
    EXPECT_EQ (project->audioLow(), 0.0f);
    EXPECT_EQ (project->audioHigh(), 0.0f);
    EXPECT_FALSE (project->autosaveTimerRunning());
    EXPECT_EQ (project->mixer().blendMode(), BlendMode::mix);
    EXPECT_TRUE (project->mixer().blackOut().isOn());
    EXPECT_EQ (project->previewMixer().blendMode(), BlendMode::alphaBlack);
    EXPECT_FALSE (project->previewMixer().blackOut().isOn());
}

TEST_F (ProjectFixture, TrackNamesAreLookedUpByIdWithAWordForMissingOnes)
{
    project->setTracks (plainTracks (2));
    EXPECT_EQ (project->trackName (project->tracks().get()[1]->id()), "T2");
    EXPECT_EQ (project->trackName (Uuid::random()), "Missing Track");
}

TEST_F (ProjectFixture, AssigningTracksRenumbersThemPingsAndBindsOnlyTheFirstEightToTheHost)
{
    HostTree host;
    project->attachAudioUnitModel (host.model);

    auto tracks = plainTracks (9);
    const auto earlierHook = host.model->globalParameter ("master");
    // The ninth track gets a recognisable hook by hand, so that leaving it alone can be told from
    // binding it to nothing.
    tracks[8]->bindHostParameters (earlierHook, earlierHook, earlierHook, earlierHook);
    const int pingsBefore = pings.count;
    project->setTracks (tracks);

    // One ping covers the whole assignment, not one for each of the nine tracks.
    EXPECT_EQ (pings.count, pingsBefore + 1);
    const auto faders = host.model->faderParameters();
    const auto mod1 = host.model->mod1Parameters();
    const auto mod2 = host.model->mod2Parameters();
    const auto mod3 = host.model->mod3Parameters();
    for (std::size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ (tracks[i]->trackIndex().get(), static_cast<int> (i));
        EXPECT_EQ (tracks[i]->auFader(), faders[i]) << "track " << i + 1;
        EXPECT_EQ (tracks[i]->auMod1(), mod1[i]) << "track " << i + 1;
        EXPECT_EQ (tracks[i]->auMod2(), mod2[i]) << "track " << i + 1;
        EXPECT_EQ (tracks[i]->auMod3(), mod3[i]) << "track " << i + 1;
    }
    // Host identifiers count from one: index 2 is fader_3.
    EXPECT_EQ (faders[2]->platformParameter()->identifier(), "fader_3");
    EXPECT_EQ (tracks[8]->trackIndex().get(), 8);
    EXPECT_EQ (tracks[8]->auFader(), earlierHook) << "the ninth keeps what it had";
    EXPECT_EQ (tracks[8]->auMod3(), earlierHook);
}

TEST_F (ProjectFixture, ObserversOfTheListSeeTheTracksAlreadyNumbered)
{
    project->setTracks (plainTracks (3));
    std::vector<int> seen;
    // Subscribing does not deliver the current list, since seen ends with just three numbers.
    auto subscription = project->tracks().subscribe ([&] (const Project::TrackList& tracks)
    {
        for (const auto& track : tracks)
            seen.push_back (track->trackIndex().get());
    });
    auto reversed = project->tracks().get();
    std::reverse (reversed.begin(), reversed.end());
    project->setTracks (reversed);
    // The reversed tracks carried 2, 1, 0 before; an observer called ahead of the renumbering
    // would have recorded that.
    EXPECT_EQ (seen, (std::vector<int> { 0, 1, 2 }));
}

TEST_F (ProjectFixture, AHostTreeAttachedLaterBindsTheTracksThatExistAndDetachingLeavesTheHooks)
{
    project->setTracks (plainTracks (3));
    for (const auto& track : project->tracks().get())
        EXPECT_EQ (track->auFader(), nullptr);

    HostTree host;
    project->attachAudioUnitModel (host.model);
    const auto faders = host.model->faderParameters();
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ (project->tracks().get()[i]->auFader(), faders[i]);

    project->attachAudioUnitModel (nullptr);
    // Detaching unbinds nothing: the track still points at the fader it was given.
    EXPECT_EQ (project->tracks().get()[1]->auFader(), faders[1]);
}

TEST_F (ProjectFixture, ConnectingMakesTheFirstTrackCurrentOrNoneAndPings)
{
    for (const int count : { 0, 2 })
    {
        SCOPED_TRACE (count);
        project->setTracks (plainTracks (count));
        auto ui = std::make_shared<RecordingAppState>();
        // A leftover track, so that the round without tracks has to set the current one to null
        // and cannot pass by doing nothing.
        ui->currentTrack = test::plainTrack ("stale");
        const int pingsBefore = pings.count;

        ::testing::internal::CaptureStderr();
        project->connect (ui, nullptr);
        const auto console = ::testing::internal::GetCapturedStderr();

        EXPECT_EQ (ui->currentTrack, count == 0 ? nullptr : project->tracks().get().front());
        EXPECT_EQ (pings.count, pingsBefore + 1);
        EXPECT_TRUE (project->autosaveTimerRunning());
        EXPECT_NE (console.find ("Timer started.\n"), std::string::npos) << console;
        EXPECT_NE (console.find ("updated "), std::string::npos) << console;
        EXPECT_EQ (project->appState(), ui);
        // Stops the timer, so the next round finds it running only if its own connect started it.
        project->detach();
    }
}

TEST_F (ProjectFixture, TheUIStateIsHeldWeakly)
{
    auto ui = std::make_shared<RecordingAppState>();
    project->connect (ui, nullptr);
    // This is the only strong reference the test holds, so a null afterwards means the project
    // kept none.
    ui.reset();
    EXPECT_EQ (project->appState(), nullptr);
    project->clear();
}

TEST_F (ProjectFixture, RemovingATrackRemovesEveryTrackWithItsId)
{
    auto tracks = plainTracks (2);
    auto twin = fromJson<std::shared_ptr<Track>> (toJson (*tracks[0]));
    ASSERT_EQ (twin->id(), tracks[0]->id());
    project->setTracks ({ tracks[0], tracks[1], twin });

    // The match is by id: passing the twin also removes tracks[0]. The remaining track moves from
    // index 1 to 0.
    project->removeTrack (*twin);
    ASSERT_EQ (project->tracks().get().size(), 1u);
    EXPECT_EQ (project->tracks().get()[0], tracks[1]);
    EXPECT_EQ (tracks[1]->trackIndex().get(), 0);
}

// position is the index of the track to move, or -1 for one outside the list; pings is the number
// a move is expected to add, zero where nothing moves.
struct MoveCase
{
    const char* what;
    bool up;
    int position;
    std::vector<std::string> expected;
    int pings;
};

TEST_F (ProjectFixture, MovesSwapNeighboursAndPingTwiceButNotPastTheEnds)
{
    const MoveCase cases[] = {
        { "first up", true, 0, { "T1", "T2", "T3" }, 0 },
        { "second up", true, 1, { "T2", "T1", "T3" }, 2 },
        { "last up", true, 2, { "T1", "T3", "T2" }, 2 },
        { "first down", false, 0, { "T2", "T1", "T3" }, 2 },
        { "second down", false, 1, { "T1", "T3", "T2" }, 2 },
        { "last down", false, 2, { "T1", "T2", "T3" }, 0 },
        { "not in the list", true, -1, { "T1", "T2", "T3" }, 0 },
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        project->setTracks (plainTracks (3));
        const auto moving = each.position < 0 ? test::plainTrack ("stranger") : project->tracks().get()[static_cast<std::size_t> (each.position)];
        const int pingsBefore = pings.count;

        if (each.up)
            project->moveTrackUp (*moving);
        else
            project->moveTrackDown (*moving);

        EXPECT_EQ (namesOf (project->tracks().get()), each.expected);
        EXPECT_EQ (pings.count - pingsBefore, each.pings);
        // The indexes have to follow the new order even after a swap.
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ (project->tracks().get()[i]->trackIndex().get(), static_cast<int> (i));
    }
}

TEST_F (ProjectFixture, ClearingKeepsTheProjectButEmptiesItsTracksItemsAndSaveInfo)
{
    auto item = test::shaderItem();
    auto track = Track::make (item, true);
    project->setTracks ({ track });
    project->setSaveInfo (ProjectSaveData { "Show", "file:///tmp/Show.qvl", "/tmp/Show.qvl" });
    const auto id = project->id();
    const int pingsBefore = pings.count;

    project->clear();

    EXPECT_EQ (project->id(), id);
    EXPECT_TRUE (project->tracks().get().empty());
    EXPECT_FALSE (project->saveInfo().get().has_value());
    EXPECT_EQ (item->renderer().get().kind(), RendererKind::empty) << "the active chain's items are released";
    EXPECT_EQ (pings.count, pingsBefore + 1);
}

TEST_F (ProjectFixture, ASnapshotCopySharesTheTracksAndTheSaveInfoButNothingElse)
{
    project->setTracks (plainTracks (2));
    project->setSaveInfo (ProjectSaveData { "Show", "file:///tmp/Show.qvl", "/tmp/Show.qvl" });
    // Set away from the default of 1.0, so the copy's 1.0 shows that this value was not carried
    // over.
    project->setMasterOutput (0.25f);
    const int pingsBefore = pings.count;

    auto copy = Project::copying (*project);

    EXPECT_NE (copy->id(), project->id());
    EXPECT_EQ (copy->saveInfo().get(), project->saveInfo().get());
    EXPECT_EQ (copy->tracks().get(), project->tracks().get()) << "the very same track objects";
    EXPECT_NE (&copy->modSources(), &project->modSources());
    EXPECT_EQ (copy->masterOutput().get(), 1.0f);
    EXPECT_EQ (pings.count, pingsBefore + 1);
    // The tracks are shared, but equality goes by the project's id, and the copy has its own.
    EXPECT_FALSE (*copy == *project);

    // The shared tracks still announce their changes where the live project's centre hears them.
    const int pingsAfterCopy = pings.count;
    project->tracks().get()[0]->setModules ({ std::make_shared<Chain>() });
    EXPECT_EQ (pings.count, pingsAfterCopy + 1);
}

TEST_F (ProjectFixture, TakingOverKeepsTheOpenProjectAndMovesInTheLoadedTracks)
{
    project->setMasterOutput (0.5f);
    // Built without a notification centre; only the open project's observers are counted below.
    auto loaded = std::make_shared<Project>();
    loaded->setTracks (plainTracks (2));
    loaded->setSaveInfo (ProjectSaveData { "Loaded", "file:///tmp/L.qvl", "/tmp/L.qvl" });
    const auto id = project->id();
    int changes = 0;
    auto subscription = project->subscribe ([&] { ++changes; });

    project->takeOver (*loaded);

    EXPECT_EQ (project->id(), id);
    EXPECT_EQ (project->tracks().get(), loaded->tracks().get());
    EXPECT_EQ (project->saveInfo().get()->name, "Loaded");
    EXPECT_EQ (project->masterOutput().get(), 0.5f);
    // Tracks and save info arrive together as one change.
    EXPECT_EQ (changes, 1);
}

TEST_F (ProjectFixture, MasterOutputStaysWithinItsRange)
{
    // Values are clamped to 0 through 1, infinity included: -1 becomes 0 and 7 becomes 1.
    const std::pair<float, float> cases[] = { { 0.3f, 0.3f }, { -1.0f, 0.0f }, { 7.0f, 1.0f },
                                              { std::numeric_limits<float>::infinity(), 1.0f } };
    for (const auto& [given, expected] : cases)
    {
        project->setMasterOutput (given);
        EXPECT_EQ (project->masterOutput().get(), expected) << given;
    }
    project->setMasterOutput (std::numeric_limits<float>::quiet_NaN());
    // The last round left 1.0, and a stored NaN would fail this comparison, since NaN equals
    // nothing.
    EXPECT_EQ (project->masterOutput().get(), 1.0f);
}

TEST_F (ProjectFixture, HashingFollowsTracksAndSaveInfoWhileEqualityIsTheId)
{
    const auto empty = project->hashValue();
    project->setTracks (plainTracks (1));
    const auto withTrack = project->hashValue();
    project->setSaveInfo (ProjectSaveData { "a", "b", "c" });
    const auto saved = project->hashValue();
    // Only the third field changes, from c to d, and the hash must still move.
    project->setSaveInfo (ProjectSaveData { "a", "b", "d" });

    EXPECT_NE (empty, withTrack);
    EXPECT_NE (withTrack, saved);
    EXPECT_NE (saved, project->hashValue());
    EXPECT_TRUE (*project == *project);
}

TEST_F (ProjectFixture, MacroUsageIsTheUnionOfWhatTheTracksUse)
{
    auto onMod1 = test::shaderItem();
    onMod1->mixer().dryWet().setMap (ParameterSourceData (ParameterSource::mod1, 0));
    auto onGlobal3 = test::shaderItem();
    // The source index counts from zero and the flags from one, so index 2 sets global3.
    onGlobal3->mixer().dryWet().setMap (ParameterSourceData (ParameterSource::global, 2));
    project->setTracks ({ Track::make (onMod1, true), Track::make (onGlobal3, true), test::plainTrack() });
    int changes = 0;
    auto subscription = project->subscribe ([&] { ++changes; });

    ::testing::internal::CaptureStderr();
    project->updateModUsage();
    const auto console = ::testing::internal::GetCapturedStderr();

    TrackMods expected;
    expected.mod1 = true;
    expected.global3 = true;
    EXPECT_EQ (project->modSources().hasMods(), expected);
    EXPECT_EQ (changes, 1);
    EXPECT_NE (console.find ("updated Mods(mod1: true, mod2: false"), std::string::npos) << console;
    EXPECT_NE (console.find ("global3: true"), std::string::npos) << console;

    // With no tracks the usage falls back to nothing: it is worked out afresh on each call and not
    // added up.
    project->setTracks ({});
    project->updateModUsage();
    EXPECT_EQ (project->modSources().hasMods(), TrackMods {});
}

//==============================================================================
// Fader gestures.

struct FaderCase
{
    const char* what;
    int trackCount;
    int position; // -1: a track the project does not hold
    bool withHost;
    // The host events, in order, for one gesture of begin, 0.5, 0.7 and end.
    std::vector<HostTree::Event> expected;
};

TEST_F (ProjectFixture, FaderGesturesReachTheHostAsTouchValuesAndReleaseForTheFirstEightTracks)
{
    using Type = AUParameterAutomationEventType;
    // Faders run from 0 to 100 on the host, so 0.5 becomes 50 and 0.7 becomes 70. Begin sends
    // nothing by itself: the touch carries the first value, and the release repeats the last
    // value, not the 0 passed with end.
    const FaderCase cases[] = {
        { "second track", 3, 1, true,
          { { "fader_2", 50.0f, Type::touch }, { "fader_2", 70.0f, Type::value }, { "fader_2", 70.0f, Type::release } } },
        { "tenth track", 10, 9, true, {} },
        { "not in the list", 3, -1, true, {} },
        { "no host tree", 3, 1, false, {} },
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        HostTree host;
        // The tree is set before the tracks, so assigning them binds them to it; with null they
        // stay unbound.
        project->attachAudioUnitModel (each.withHost ? host.model : nullptr);
        project->setTracks (plainTracks (each.trackCount));
        const auto stranger = test::plainTrack();
        const Track* track = each.position < 0 ? stranger.get() : project->tracks().get()[static_cast<std::size_t> (each.position)].get();

        project->forwardFaderEdit (track, FaderEditPhase::begin, 0.0f);
        project->forwardFaderEdit (track, FaderEditPhase::value, 0.5f);
        project->forwardFaderEdit (track, FaderEditPhase::value, 0.7f);
        project->forwardFaderEdit (track, FaderEditPhase::end, 0.0f);

        EXPECT_EQ (host.events, each.expected);
        if (each.withHost && each.position == 1)
        {
            EXPECT_EQ (host.model->faderParameters()[1]->editingState(), ObservableAUParameter::EditingState::inactive);
        }
    }
    // A null track has to be accepted without an effect; getting past this line is the check.
    project->forwardFaderEdit (nullptr, FaderEditPhase::value, 0.5f);
}

TEST_F (ProjectFixture, FaderValuesOutsideTheRangeAreKeptInsideAndNonNumbersAreNotSent)
{
    using Type = AUParameterAutomationEventType;
    HostTree host;
    project->attachAudioUnitModel (host.model);
    project->setTracks (plainTracks (1));
    const Track* track = project->tracks().get()[0].get();

    project->forwardFaderEdit (track, FaderEditPhase::begin, 0.0f);
    // The NaN is dropped, so the touch waits for 1.5, clamped to 1 and sent as 100. Infinity adds
    // no event, and -2 is clamped to 0 and sent as the only plain value.
    project->forwardFaderEdit (track, FaderEditPhase::value, std::numeric_limits<float>::quiet_NaN());
    project->forwardFaderEdit (track, FaderEditPhase::value, 1.5f);
    project->forwardFaderEdit (track, FaderEditPhase::value, std::numeric_limits<float>::infinity());
    project->forwardFaderEdit (track, FaderEditPhase::value, -2.0f);
    project->forwardFaderEdit (track, FaderEditPhase::end, 0.0f);

    const std::vector<HostTree::Event> expected { { "fader_1", 100.0f, Type::touch }, { "fader_1", 0.0f, Type::value },
                                                  { "fader_1", 0.0f, Type::release } };
    EXPECT_EQ (host.events, expected);
}

//==============================================================================
// Autosave.

// Records the writes the autosave hands over; a test may hold a write until it lets it go.
struct RecordingWriter
{
    // Taken by the writer and the helpers here, as writes run on another thread than the test.
    std::mutex mutex;
    std::condition_variable changed;
    int started = 0;
    int finished = 0;
    bool hold = false;
    std::thread::id writingThread;
    Json lastRecord;

    Project::AutosaveWriter writer()
    {
        // The function keeps a pointer to this recorder, which must therefore outlive any write
        // still running.
        return [this] (const Json& record)
        {
            std::unique_lock lock (mutex);
            ++started;
            writingThread = std::this_thread::get_id();
            lastRecord = record;
            // Announced before the possible wait, so a test can learn that a write has begun while
            // it is held. The wait gives up the mutex, which lets release() get in.
            changed.notify_all();
            changed.wait (lock, [this] { return ! hold; });
            ++finished;
        };
    }

    void release()
    {
        std::lock_guard lock (mutex);
        hold = false;
        changed.notify_all();
    }

    // Gives up after five seconds without failing the test; the checks that follow then show the
    // missing write.
    void waitForStarted (int count)
    {
        std::unique_lock lock (mutex);
        changed.wait_for (lock, 5s, [&] { return started >= count; });
    }

    int finishedCount()
    {
        std::lock_guard lock (mutex);
        return finished;
    }
};

class AutosaveFixture : public ProjectFixture
{
protected:
    AutosaveFixture()
    {
        project->setMainQueue (clock.queue);
        project->setAutosaveWriter (writes.writer());
    }

    ~AutosaveFixture() override
    {
        // The recorder and the clock are destroyed before the project in the base class, so a held
        // write is let go and finished here first. The project may already be gone, in the test
        // that destroys it.
        writes.release();
        clock.queue.pumpUntil ([&] { return ! project || ! project->autosaveInProgress(); }, 5s);
    }

    void waitUntilIdle()
    {
        // The wait pumps the queue the project was given as its main queue, so tasks posted there
        // can run meanwhile.
        ASSERT_TRUE (clock.queue.pumpUntil ([&] { return ! project->autosaveInProgress(); }, 5s));
    }

    ManualClockQueue clock;
    RecordingWriter writes;
};

TEST_F (AutosaveFixture, AConnectedProjectSavesEveryThirtySecondsOffTheMainThread)
{
    ::testing::internal::CaptureStderr();
    // The UI state is dropped at once, as the project holds it weakly; the timer does not depend
    // on it.
    project->connect (std::make_shared<RecordingAppState>(), nullptr);

    // 29 seconds are one short of the period, and the next second completes it.
    clock.advance (29s);
    EXPECT_EQ (writes.started, 0);
    clock.advance (1s);
    writes.waitForStarted (1);
    waitUntilIdle();
    EXPECT_EQ (writes.finishedCount(), 1);
    EXPECT_NE (writes.writingThread, std::this_thread::get_id());

    // A second period shows that the timer arms itself again after firing.
    clock.advance (30s);
    writes.waitForStarted (2);
    waitUntilIdle();
    const auto console = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ (writes.finishedCount(), 2);
    EXPECT_NE (console.find ("Autosave function called at: "), std::string::npos);
}

TEST_F (AutosaveFixture, ClearingOrDetachingWritesOnceMoreWithTheTracksThenStopsTheTimer)
{
    for (const bool detach : { false, true })
    {
        SCOPED_TRACE (detach ? "detach" : "clear");
        project->setTracks (plainTracks (2));
        const int before = writes.finishedCount();
        project->connect (std::make_shared<RecordingAppState>(), nullptr);
        if (detach)
            project->detach();
        else
            project->clear();

        // Checked without pumping the queue, so clear or detach must itself have waited for the
        // write.
        EXPECT_EQ (writes.finishedCount(), before + 1) << "written, and waited for, before the project empties";
        // Two tracks in the record show that it was taken before the list was emptied.
        EXPECT_EQ (writes.lastRecord.at ("tracks").size(), 2u);
        EXPECT_FALSE (project->autosaveTimerRunning());
        // Three more periods pass, in which a timer still running would write again.
        clock.advance (90s);
        waitUntilIdle();
        EXPECT_EQ (writes.finishedCount(), before + 1);
        EXPECT_EQ (clock.queue.pendingTimers(), 0u) << "the stale tick ran out without re-arming";
    }
}

TEST_F (AutosaveFixture, ClearingAProjectThatIsNotConnectedWritesNothing)
{
    project->setTracks (plainTracks (1));
    project->clear();
    EXPECT_EQ (writes.finishedCount(), 0);
}

TEST_F (AutosaveFixture, TheLastWriteComesAfterOneStillRunning)
{
    project->setTracks (plainTracks (1));
    project->connect (std::make_shared<RecordingAppState>(), nullptr);
    // The first write is held with one track in its record, while the project moves on to three.
    writes.hold = true;
    project->autoSave();
    writes.waitForStarted (1);
    project->setTracks (plainTracks (3));

    // Let go while the last write is queued, or before: either way it lands last.
    std::thread releasing ([&] { writes.release(); });
    // This call blocks until the writes are done, so the release has to come from the other
    // thread.
    project->clear();
    releasing.join();
    EXPECT_EQ (writes.finishedCount(), 2);
    EXPECT_EQ (writes.lastRecord.at ("tracks").size(), 3u) << "the newer record lands last";
}

TEST_F (AutosaveFixture, ConnectingTwiceKeepsOneTimer)
{
    project->connect (std::make_shared<RecordingAppState>(), nullptr);
    project->connect (std::make_shared<RecordingAppState>(), nullptr);
    // One period after two connects must bring a single write.
    clock.advance (30s);
    writes.waitForStarted (1);
    waitUntilIdle();
    EXPECT_EQ (writes.finishedCount(), 1);
    project->clear();
}

TEST_F (AutosaveFixture, ATickWhileTheLastWriteRunsSkipsItsTurn)
{
    writes.hold = true;
    project->autoSave();
    writes.waitForStarted (1);
    ::testing::internal::CaptureStderr();
    // This call finds the first write held and must return at once with a message; nothing is
    // queued for later.
    project->autoSave();
    const auto console = ::testing::internal::GetCapturedStderr();
    EXPECT_NE (console.find ("Autosave skipped: the previous one is still being written.\n"), std::string::npos) << console;
    EXPECT_TRUE (project->autosaveInProgress());

    writes.release();
    waitUntilIdle();
    EXPECT_EQ (writes.finishedCount(), 1) << "never two writes at once";

    project->autoSave();
    writes.waitForStarted (2);
    waitUntilIdle();
    EXPECT_EQ (writes.finishedCount(), 2);
}

TEST_F (AutosaveFixture, TheWriteGetsTheRecordAsItWasWhenTheTimerFired)
{
    project->setTracks (plainTracks (2));
    // Taken before the save, as the reference for what the writer should receive once the project
    // has moved on.
    const auto expected = toJson (*project);
    writes.hold = true;
    project->autoSave();
    writes.waitForStarted (1);
    project->setTracks (plainTracks (5));
    project->setSaveInfo (ProjectSaveData { "later", "later", "later" });
    writes.release();
    waitUntilIdle();

    std::lock_guard lock (writes.mutex);
    EXPECT_EQ (writes.lastRecord, expected);
}

TEST_F (AutosaveFixture, AValueThatIsNotFiniteNeverStopsTheSave)
{
    project->setTracks (plainTracks (1));
    auto& fader = project->tracks().get()[0]->fader();
    test::onRenderQueue ([&] { fader.applyInputValue (std::numeric_limits<float>::quiet_NaN()); });

    project->autoSave();
    waitUntilIdle();

    EXPECT_EQ (writes.finishedCount(), 1);
    std::lock_guard lock (writes.mutex);
    // The save went through, and the key still holds a number.
    EXPECT_TRUE (writes.lastRecord["tracks"][0]["fader"]["input_value"].is_number());
}

TEST_F (AutosaveFixture, DestroyingTheProjectWaitsForTheRunningWrite)
{
    writes.hold = true;
    project->autoSave();
    writes.waitForStarted (1);
    // Resetting the project blocks this thread until the write ends, so another one lets it go,
    // after a pause that gives the destructor time to start waiting.
    std::thread releaser ([this]
    {
        std::this_thread::sleep_for (50ms);
        writes.release();
    });

    project.reset();
    EXPECT_EQ (writes.finishedCount(), 1) << "the write ended before the project went";
    releaser.join();
}

TEST_F (AutosaveFixture, WithoutAWriterTheTimerSavesNothing)
{
    // An empty function means no writer, and then no save is started.
    project->setAutosaveWriter ({});
    project->autoSave();
    EXPECT_FALSE (project->autosaveInProgress());
}

TEST_F (AutosaveFixture, AWriteThatFailsSaysSoAndTheNextTickWritesAgain)
{
    struct Case
    {
        const char* what;
        void (*fail)();
        const char* line;
    };
    // An exception derived from std::exception gives its reason in the message; a thrown int has
    // none, so the plain line is expected.
    const Case cases[] = {
        { "an error with a reason", [] { throw std::runtime_error ("disk full"); }, "Autosave failed: disk full\n" },
        { "anything else thrown", [] { throw 42; }, "Autosave failed.\n" },
    };

    int written = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Takes a copy of the function pointer; no reference to the loop variable reaches the
        // writing thread.
        project->setAutosaveWriter ([fail = c.fail] (const Json&) { fail(); });
        ::testing::internal::CaptureStderr();
        project->autoSave();
        waitUntilIdle();
        const auto console = ::testing::internal::GetCapturedStderr();
        EXPECT_NE (console.find (c.line), std::string::npos) << console;
        EXPECT_EQ (console.find ("block failed"), std::string::npos) << "the autosave reports its own failure";

        project->setAutosaveWriter (writes.writer());
        project->autoSave();
        waitUntilIdle();
        // Only the good writer counts, so the total is 1 after the first round and 2 after the
        // second.
        EXPECT_EQ (writes.finishedCount(), ++written) << "a failed write leaves the next one free to run";
    }
}

} // namespace
} // namespace qv
