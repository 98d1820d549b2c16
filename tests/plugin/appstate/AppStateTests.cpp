/*
 * Checks the window state on a queue whose clock stands still until a test moves it. A preview is
 * followed from preview() to previewedFX() and previewedEffect(), and the renderer kind of the
 * replaced item tells whether it was let go. The timed behaviour, a guard of 500 ms after a
 * parameter is selected and a toast removal after 5 s, is driven through advance(), so a check can
 * sit just before or after a deadline. One test reads previews from a second thread while the main
 * one replaces them.
 */
#include "plugin/appstate/AppState.h"

#include "project/Chain.h"
#include "project/Track.h"
#include "render/chain/VideoEffect.h"
#include "render/wrapper/ISFSceneWrapper.h"
#include "values/FloatValue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace qv {
namespace {

using namespace std::chrono_literals;

// A main queue whose clock the test moves: timed work runs when the test says, never by the
// wall clock.
struct ManualClock
{
    // Starts an hour past a default time_point, so no reading equals the zero value. It is
    // declared before the queue and is therefore already set if the queue asks for the time while
    // being built.
    MainQueue::Clock::time_point now = MainQueue::Clock::time_point {} + std::chrono::hours (1);
    // The lambda holds this, so a ManualClock has to stay at one address for as long as its queue
    // is in use.
    MainQueue queue { [this] { return now; } };

    // The time moves first and the pump follows, so work that falls due at the new time runs
    // within this call. A jump across several deadlines is one pump at the final time, not one
    // stop per deadline.
    void advance (std::chrono::milliseconds by)
    {
        now += by;
        queue.pump();
    }
};

std::shared_ptr<VideoEffect> shaderItem()
{
    return std::make_shared<VideoEffect> (ISFRenderWrapper::isf (std::make_shared<ISFSceneWrapper> ("Transform")));
}

// Tells an item that was let go from one that is merely no longer shown: the item still exists,
// but its renderer is of the empty kind.
bool isEmptied (const VideoEffect& item)
{
    return item.renderer().get().kind() == RendererKind::empty;
}

// Each call makes a FloatValue of its own, so two selections share no value even when their names
// are equal.
std::shared_ptr<const SelectedParameter> someParameter (const std::string& name = "Speed")
{
    return SelectedParameter::atTap (SelectedParameter::Float { std::make_shared<FloatValue>() }, name, { 10, 10 },
                                     1000.0);
}

const AddTarget toNewTrack { AddTarget::NewTrack {} };

class AppStateTest : public ::testing::Test
{
protected:
    // Declared before state, which is built on its queue. Members are destroyed in reverse order,
    // so the queue outlives the AppState that uses it.
    ManualClock clock;
    AppState state { clock.queue };
};

//==============================================================================
TEST_F (AppStateTest, StartsWithTheMainPaneAndRenderingOnAndNothingSelected)
{
    EXPECT_EQ (state.bottomPane().get(), AppState::BottomPane::main);
    EXPECT_TRUE (state.isRenderActive().get());
    EXPECT_EQ (state.localVideoSourceLocation().source().get(), VideoSourceLocationBrowser::VideoSourceLocation::pexels);
    EXPECT_FALSE (state.audioConfigOpen().get());
    EXPECT_FALSE (state.displayingExternalScreen().get());
    EXPECT_FALSE (state.isFullscreen().get());
    EXPECT_FALSE (state.disableParamReset());
    EXPECT_EQ (state.selectedID().get(), std::nullopt);
    EXPECT_EQ (state.previewedFX(), nullptr);
    EXPECT_EQ (state.currentTrack().get(), nullptr);
    EXPECT_EQ (state.selectedParameter().get(), nullptr);
    EXPECT_EQ (state.toast().get(), std::nullopt);
    EXPECT_EQ (state.rightPane().get(), std::nullopt);
    EXPECT_EQ (state.globalState(), nullptr);
}

//==============================================================================
TEST_F (AppStateTest, APreviewIsDrawnWhereItsTargetSays)
{
    const auto chain = std::make_shared<Chain>();
    const auto track = Track::make (Track::ChainList { std::make_shared<Chain>() }, false);
    struct Case
    {
        const char* name;
        AddTarget target;
        std::optional<Uuid> targetId;
    };
    // Only the new track target has no id. The three track targets expect the same id, so the id
    // alone does not say whether an item goes before, after or beside a track's effects.
    const std::vector<Case> cases {
        { "new track: over the whole output", toNewTrack, std::nullopt },
        { "into a chain", { AddTarget::Add { chain } }, chain->id() },
        { "after a track's effects", { AddTarget::AddPost { track } }, track->id() },
        { "before a track's effects", { AddTarget::AddPre { track } }, track->id() },
        { "as a new chain", { AddTarget::NewChain { track } }, track->id() },
    };
    for (const auto& each : cases)
    {
        // Needs a new item in each round, because replacing the preview empties the item of the
        // round before.
        const auto item = shaderItem();
        state.preview (item, each.target);
        const auto previewed = state.previewedFX();
        ASSERT_NE (previewed, nullptr) << each.name;
        EXPECT_EQ (previewed->targetId(), each.targetId) << each.name;
        // std::get throws if the wrapper holds another alternative, so this checks the kind of the
        // previewed thing as well as its identity.
        EXPECT_EQ (std::get<std::shared_ptr<VideoEffect>> (previewed->wrapper()), item) << each.name;
        EXPECT_EQ (state.previewedEffect().get(), previewed) << "the views see what the renderers see";
    }
}

TEST_F (AppStateTest, PreviewingAnotherItemEmptiesTheOneItReplaces)
{
    const auto first = shaderItem();
    const auto second = shaderItem();
    state.preview (first, toNewTrack);
    // What a frame on the render thread holds while the main thread moves on.
    const auto inFlight = state.previewedFX();

    state.preview (second, toNewTrack);

    // Emptying acts on the item, not on the preview object around it. That is why inFlight still
    // leads to first below, although first has lost its renderer by then.
    EXPECT_TRUE (isEmptied (*first));
    EXPECT_FALSE (isEmptied (*second));
    EXPECT_EQ (std::get<std::shared_ptr<VideoEffect>> (state.previewedFX()->wrapper()), second);
    // The frame that took the old preview finishes with it.
    ASSERT_NE (inFlight, nullptr);
    EXPECT_EQ (std::get<std::shared_ptr<VideoEffect>> (inFlight->wrapper()), first);
}

TEST_F (AppStateTest, PreviewingTheSameItemAgainKeepsItShown)
{
    const auto item = shaderItem();
    state.preview (item, toNewTrack);
    // Old and new item are the same object here. Letting go of the old one without comparing them
    // would leave an emptied item on show.
    state.preview (item, toNewTrack);
    EXPECT_FALSE (isEmptied (*item));

    // Handing back the current preview object takes the direct setter instead of preview(), and
    // must not empty the item either.
    state.setPreviewedFX (state.previewedFX());
    EXPECT_FALSE (isEmptied (*item));
    EXPECT_NE (state.previewedFX(), nullptr);
}

TEST_F (AppStateTest, ATrackOrChainPreviewIsClearedWhenReplaced)
{
    const auto chainItem = shaderItem();
    const auto chain = std::make_shared<Chain> (Chain::EffectList { chainItem });
    const auto trackItem = shaderItem();
    // The track gets a chain and an item of its own, so emptying the track's content cannot be
    // mistaken for emptying the chain previewed next.
    const auto track = Track::make (Track::ChainList { std::make_shared<Chain> (Chain::EffectList { trackItem }) }, false);

    state.preview (track, toNewTrack);
    state.preview (chain, toNewTrack);
    EXPECT_TRUE (isEmptied (*trackItem)) << "the track's active chain is cleared";
    EXPECT_FALSE (isEmptied (*chainItem));

    // A single effect replaces a whole chain, and the release has to reach the effect inside that
    // chain.
    state.preview (shaderItem(), toNewTrack);
    EXPECT_TRUE (isEmptied (*chainItem));
}

TEST_F (AppStateTest, ClosingTheRightPaneEndsThePreview)
{
    struct Case
    {
        const char* name;
        std::function<void (AppState&)> close;
    };
    const std::vector<Case> cases {
        { "pane set to none", [] (AppState& ui) { ui.setRightPane (std::nullopt); } },
        { "closed by the project", [] (AppState& ui) { static_cast<ProjectAppState&> (ui).closeRightPane(); } },
    };
    for (const auto& each : cases)
    {
        const auto item = shaderItem();
        // The round before closed the pane, so each case opens it again before previewing.
        state.setRightPane (AppState::RightPane::add (toNewTrack));
        state.preview (item, toNewTrack);

        // Another pane keeps the preview.
        state.setRightPane (AppState::RightPane::manageTracks());
        EXPECT_NE (state.previewedFX(), nullptr) << each.name;
        EXPECT_FALSE (isEmptied (*item)) << each.name;

        each.close (state);
        EXPECT_EQ (state.rightPane().get(), std::nullopt) << each.name;
        EXPECT_EQ (state.previewedFX(), nullptr) << each.name;
        EXPECT_EQ (state.previewedEffect().get(), nullptr) << each.name;
        EXPECT_TRUE (isEmptied (*item)) << each.name;
    }
}

TEST_F (AppStateTest, TheRenderThreadAlwaysReadsAWholePreview)
{
    // Both threads touch these two, hence the atomics. The reader has no pause and takes no
    // preview at all as normal, since it may run before the first one is set.
    std::atomic<bool> stop = false;
    std::atomic<int> torn = 0;
    std::thread renderer ([&]
    {
        while (! stop.load())
        {
            // Held for the frame, as the renderers do.
            if (const auto frame = state.previewedFX())
                if (std::get<std::shared_ptr<VideoEffect>> (frame->wrapper()) == nullptr || frame->targetId().has_value())
                    ++torn;
        }
    });
    // Each preview written here has an effect and no target id, so a reader that finds a null
    // effect or an id has seen something that was never set as a whole.
    for (int i = 0; i < 2000; ++i)
        state.preview (shaderItem(), toNewTrack);
    // Must come before join(), which would otherwise wait forever. The count is read after the
    // join, when no more can be added.
    stop = true;
    renderer.join();
    EXPECT_EQ (torn.load(), 0);
}

//==============================================================================
TEST_F (AppStateTest, TheSelectionChangeOfTheSameGestureKeepsTheInspectorALaterOneClosesIt)
{
    const auto parameter = someParameter();
    // No time passes between this and the selection change below, so that change falls inside the
    // guard and leaves the inspector open.
    state.selectParameter (parameter);
    state.setSelectedID (Uuid::random());
    EXPECT_EQ (state.selectedParameter().get(), parameter);

    // One second is past the 500 ms guard. The next selection change is then a gesture of its own:
    // it sets the id and closes the inspector.
    clock.advance (1s);
    EXPECT_FALSE (state.disableParamReset());
    const auto item = Uuid::random();
    state.setSelectedID (item);
    EXPECT_EQ (state.selectedID().get(), item);
    EXPECT_EQ (state.selectedParameter().get(), nullptr);
}

TEST_F (AppStateTest, TheGuardRunsFromTheLastSelectedParameter)
{
    state.selectParameter (someParameter ("first"));
    clock.advance (400ms);
    const auto second = someParameter ("second");
    state.selectParameter (second);
    clock.advance (400ms);

    // 800 ms after the first selection, but only 400 after the last one.
    state.setSelectedID (Uuid::random());
    EXPECT_EQ (state.selectedParameter().get(), second);

    // Now 501 ms after the second selection, just past its guard, so the same call that was
    // ignored above closes the inspector.
    clock.advance (101ms);
    state.setSelectedID (Uuid::random());
    EXPECT_EQ (state.selectedParameter().get(), nullptr);
}

TEST_F (AppStateTest, TwoWindowsKeepTheirOwnGuards)
{
    // Both states sit on one queue, so the guard has to belong to the AppState and not to the
    // queue.
    AppState other { clock.queue };
    const auto mine = someParameter ("mine");
    state.selectParameter (mine);
    clock.advance (300ms);
    other.selectParameter (someParameter ("theirs"));
    clock.advance (300ms);

    // This window's guard ended 500 ms after its own selection, whatever the other one did.
    state.setSelectedID (Uuid::random());
    EXPECT_EQ (state.selectedParameter().get(), nullptr);
    // Only 300 ms have passed since the other window's selection, so its guard still holds.
    other.setSelectedID (Uuid::random());
    EXPECT_NE (other.selectedParameter().get(), nullptr);
}

//==============================================================================
TEST_F (AppStateTest, AToastGoesWhenTheFirstPendingRemovalComes)
{
    state.showToast ("star", "Saved");
    const auto first = state.toast().get();
    ASSERT_TRUE (first.has_value());
    EXPECT_EQ (first->image, "star");
    EXPECT_EQ (first->text, "Saved");

    clock.advance (3s);
    state.showToast ("star", "Saved");
    const auto second = state.toast().get();
    ASSERT_TRUE (second.has_value());
    // Image and text are the same both times, so a toast must compare by more than its content.
    EXPECT_NE (*second, *first) << "every toast is new";

    // The first toast's time runs out 2 s after the second appeared, and takes it away.
    clock.advance (1999ms);
    EXPECT_EQ (state.toast().get(), second);
    // Exactly 5 s after the first toast: 3 s + 1.999 s + 0.001 s. A removal runs at its deadline,
    // not after it.
    clock.advance (1ms);
    EXPECT_EQ (state.toast().get(), std::nullopt);

    // The second toast's removal, 5 s after it, clears a third shown in between.
    clock.advance (1s);
    // Shown 6 s into the test. The second toast came at 3 s, so its removal is due at 8 s and
    // takes this one away after 2 s.
    state.showToast ("bell", "Third");
    clock.advance (2s);
    EXPECT_EQ (state.toast().get(), std::nullopt);
}

TEST (AppStateLifetime, TimedWorkOfAStateThatIsGoneRunsNothing)
{
    ManualClock clock;
    {
        AppState state { clock.queue };
        state.selectParameter (someParameter());
        state.showToast ("star", "Saved");
    }
    // The timers stay queued after the state is destroyed, so they must notice that it is gone.
    // Ten seconds covers both the guard and the toast, which leaves the queue empty.
    EXPECT_GT (clock.queue.pendingTimers(), 0u);
    clock.advance (10s);
    EXPECT_EQ (clock.queue.pendingTimers(), 0u);
}

//==============================================================================
TEST (RightPane, IsEqualForTheSamePaneAndHashesAlike)
{
    const auto chain = std::make_shared<Chain>();
    const auto track = Track::make (Track::ChainList { std::make_shared<Chain>() }, false);
    using Pane = AppState::RightPane;
    struct Case
    {
        const char* name;
        Pane a;
        Pane b;
        bool equal;
    };
    // A pane compares by its target's case as well as by the object in it: the same track before
    // and after its effects makes two different panes, and two empty chains are different chains.
    const std::vector<Case> cases {
        { "track manager", Pane::manageTracks(), Pane::manageTracks(), true },
        { "new track targets", Pane::add (toNewTrack), Pane::add (toNewTrack), true },
        { "same chain", Pane::add ({ AddTarget::Add { chain } }), Pane::add ({ AddTarget::Add { chain } }), true },
        { "other chain", Pane::add ({ AddTarget::Add { chain } }),
          Pane::add ({ AddTarget::Add { std::make_shared<Chain>() } }), false },
        { "same track, other case", Pane::add ({ AddTarget::AddPost { track } }),
          Pane::add ({ AddTarget::AddPre { track } }), false },
        { "add against the track manager", Pane::add (toNewTrack), Pane::manageTracks(), false },
    };
    for (const auto& each : cases)
    {
        EXPECT_EQ (each.a == each.b, each.equal) << each.name;
        EXPECT_EQ (each.b == each.a, each.equal) << each.name;
        // Equal panes must hash alike, while unequal ones may collide, so the hashes of unequal
        // rows are not compared.
        if (each.equal)
        {
            EXPECT_EQ (each.a.hashValue(), each.b.hashValue()) << each.name;
        }
    }
    EXPECT_NE (Pane::add (toNewTrack).hashValue(), Pane::manageTracks().hashValue());
}

//==============================================================================
TEST (AppStateSettings, OpenSettingsGoesThroughTheInstalledOpener)
{
    ManualClock clock;
    AppState state { clock.queue };
    // With no opener installed the call does nothing but report false.
    EXPECT_FALSE (state.openSettings (nullptr));

    int opened = 0;
    state.setSettingsOpener ([&] (const std::shared_ptr<GlobalState>& global)
    {
        // The opener receives the pointer given to openSettings(), and a null one is passed on
        // rather than refused.
        EXPECT_EQ (global, nullptr);
        ++opened;
    });
    EXPECT_TRUE (state.openSettings (nullptr));
    EXPECT_EQ (opened, 1);
}

} // namespace
} // namespace qv
