/*
 * Drives a track's list of chains and compares what is left afterwards: the list, the playing
 * selection (`selectedIndex`, which `activeModule` follows), the shown selection
 * (`selectedChainIndex`, which `selectedChain` follows), the locked effects and the number of
 * notifications. The two selections move separately, so several tests give them different values.
 * Part of a track's work is a main-thread task that runs in `settle`, so whether a check stands
 * before or after that call is part of what is tested.
 */
#include "TrackTestSupport.h"

#include "project/ChainPreset.h"
#include "render/chain/KeptSourcePayload.h"
#include "render/chain/VideoEffect.h"
#include "render/passes/ISFFeedback.h"
#include "values/BoolValue.h"
#include "values/FloatValue.h"

#include <gtest/gtest.h>

#include <functional>

namespace qv::test {

namespace {

std::vector<std::string> namesOf (const Track& track)
{
    std::vector<std::string> names;
    for (const auto& chain : track.modules().get())
        names.push_back (chain->name().get());
    return names;
}

} // namespace

TEST (TrackSelection, StepsThroughTheChainsAndWraps)
{
    // An empty list is where the directions differ: from 0, previous arrives at -1 and next stays
    // at 0. `selectChain` takes 0 up to the count minus one, so with three chains 2 is taken while
    // 3 and -1 are ignored.
    const struct { const char* what; int chainCount; int selected; std::function<void (Track&)> step; int expected; } cases[] = {
        { "next from the last wraps to the first", 2, 1, [] (Track& t) { t.selectNextChain(); }, 0 },
        { "next from the first", 3, 0, [] (Track& t) { t.selectNextChain(); }, 1 },
        { "previous from the first wraps to the last", 2, 0, [] (Track& t) { t.selectPreviousChain(); }, 1 },
        { "previous from the middle", 3, 1, [] (Track& t) { t.selectPreviousChain(); }, 0 },
        { "previous without chains", 0, 0, [] (Track& t) { t.selectPreviousChain(); }, -1 },
        { "next without chains", 0, 0, [] (Track& t) { t.selectNextChain(); }, 0 },
        { "select inside the list", 3, 0, [] (Track& t) { t.selectChain (2); }, 2 },
        { "select at the count changes nothing", 3, 1, [] (Track& t) { t.selectChain (3); }, 1 },
        { "select below zero changes nothing", 3, 1, [] (Track& t) { t.selectChain (-1); }, 1 },
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        const auto track = settledTrack (chains (each.chainCount));
        track->setSelectedIndex (each.selected);
        settle();

        each.step (*track);
        settle();

        EXPECT_EQ (track->selectedIndex().get(), each.expected);
        const auto& list = track->modules().get();
        // Both empty-list results, -1 and 0, fail this range check, so the list is not indexed and
        // no chain may be active.
        const bool inside = each.expected >= 0 && each.expected < static_cast<int> (list.size());
        EXPECT_EQ (track->activeModule(), inside ? list[static_cast<std::size_t> (each.expected)] : nullptr);
    }
}

TEST (TrackSelection, AnActivationPausesThePreviousChainAndShowsNothingNew)
{
    const auto track = settledTrack (chains (3));
    const auto first = track->modules().get()[0];
    // Set running by hand, because a track that is not rendering does not start its chains;
    // otherwise the check for a paused chain would pass with nothing paused.
    first->setRunning (true);
    track->setSelectedChainIndex (0);

    track->setSelectedIndex (2);
    settle();

    EXPECT_FALSE (first->isRunning());
    EXPECT_FALSE (track->modules().get()[2]->isRunning()) << "a track that is not rendering resumes nothing";
    EXPECT_EQ (track->selectedChainIndex().get(), 0) << "only the initial activation moves the shown selection";
}

TEST (TrackSelection, TheAutoPlayerAdvancesOnTheMainThread)
{
    const auto track = settledTrack (chains (2));
    track->autoPlayNext();
    EXPECT_EQ (track->selectedIndex().get(), 0) << "the advance is a main-thread task";
    settle();
    EXPECT_EQ (track->selectedIndex().get(), 1);
}

TEST (TrackSelection, AChainThatLeavesTheListIsNotKeptAlive)
{
    const auto track = settledTrack (chains (1));
    // Held weakly so that the test does not keep the chain alive. No `settle` follows the emptying
    // of the list: the track must give up its active chain within `setModules`, not in a later
    // task.
    std::weak_ptr<Chain> chain = track->modules().get()[0];
    track->setModules ({});
    EXPECT_TRUE (chain.expired());
    EXPECT_EQ (track->activeModule(), nullptr);
}

//==============================================================================
TEST (TrackChains, EachOperationPostsItsNotifications)
{
    // Adding posts 2 and selecting 1, so adding with selection gives 3, the same as duplicating,
    // which also selects its copy. An index or a chain outside the list posts nothing, and neither
    // does moving an effect into the locked ones.
    const struct { const char* what; std::function<void (Track&)> operation; int expected; } cases[] = {
        { "assigning the list", [] (Track& t) { t.setModules (chains (2)); }, 1 },
        { "selecting", [] (Track& t) { t.setSelectedIndex (1); }, 1 },
        { "selecting outside the list", [] (Track& t) { t.selectChain (3); }, 0 },
        { "adding", [] (Track& t) { t.addChain (chainNamed ("D"), false); }, 2 },
        { "adding and selecting", [] (Track& t) { t.addChain (chainNamed ("D"), true); }, 3 },
        { "duplicating", [] (Track& t) { t.duplicateChain (*t.modules().get()[0]); }, 3 },
        { "removing", [] (Track& t) { t.removeChain (*t.modules().get()[1]); }, 3 },
        { "removing a stranger", [] (Track& t) { t.removeChain (*chainNamed ("X")); }, 0 },
        { "locking", [] (Track& t) { t.lockEffect (*t.modules().get()[0]->videoEffects().get()[0], *t.modules().get()[0]); }, 0 },
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        auto list = chains (3);
        list[0]->setVideoEffects ({ std::make_shared<VideoEffect>() });
        const auto track = settledTrack (list);
        // Created after the track has settled, so that what building the track posts is not
        // counted.
        PingCounter pings (*track);
        each.operation (*track);
        EXPECT_EQ (pings.settledCount(), each.expected);
    }
}

TEST (TrackChains, WithoutACentreNothingIsPosted)
{
    const auto track = settledTrack (chains (2));
    PingCounter pings (*track);
    // With a centre, removing a chain that is in the list posts 3, as the table above has it; with
    // an empty one the same call must still go through.
    track->attachNotifications ({});
    track->removeChain (*track->modules().get()[0]);
    EXPECT_EQ (pings.settledCount(), 0);
}

TEST (TrackChains, AnAddedChainIsSelectedOnceTheMainThreadRuns)
{
    const auto track = settledTrack (chains (2));
    const auto added = chainNamed ("C");
    track->addChain (added, true);
    // The list grows at once while both selections still read 0, so a caller cannot expect the new
    // chain to be selected when `addChain` returns.
    EXPECT_EQ (track->modules().get().size(), 3u);
    EXPECT_EQ (track->selectedIndex().get(), 0);
    EXPECT_EQ (track->selectedChainIndex().get(), 0);

    settle();
    EXPECT_EQ (track->selectedIndex().get(), 2);
    EXPECT_EQ (track->selectedChainIndex().get(), 2);
    EXPECT_EQ (track->activeModule(), added);

    track->addChain (chainNamed ("D"), false);
    settle();
    EXPECT_EQ (track->selectedIndex().get(), 2);
    EXPECT_EQ (namesOf (*track), (std::vector<std::string> { "A", "B", "C", "D" }));
}

TEST (TrackChains, ADuplicateGoesToTheEndAndIsSelected)
{
    auto list = chains (3);
    for (const auto& chain : list)
        chain->setName ("FX Bus");
    // The three chains share one name and this one alone has an effect, so a copy with one effect
    // must come from the chain passed in, not from a namesake.
    list[0]->setVideoEffects ({ std::make_shared<VideoEffect>() });
    const auto track = settledTrack (list);

    track->duplicateChain (*list[0]);
    settle();

    ASSERT_EQ (track->modules().get().size(), 4u);
    const auto copy = track->modules().get()[3];
    EXPECT_EQ (copy->name().get(), "FX Bus (copy)");
    EXPECT_NE (copy->id(), list[0]->id());
    EXPECT_EQ (copy->videoEffects().get().size(), 1u);
    EXPECT_EQ (track->selectedIndex().get(), 3);
    EXPECT_EQ (track->activeModule(), copy);
}

TEST (TrackChains, RemovingKeepsTheSameChainsSelected)
{
    // A selection stays with its chain and takes a neighbour when that chain goes. From A, B, C
    // with C selected (2) and B shown (1), removing A leaves B, C: selected becomes 1, shown 0.
    // Removing a selected B leaves index 1, now C. Removing a selected C leaves nothing behind it,
    // so the index steps back to 1, which is B. Removing the only chain leaves index 0 over an
    // empty list.
    const struct
    {
        const char* what;
        int chainCount, selected, shown, removed;
        int expectedSelected, expectedShown;
        const char* expectedActive;
    } cases[] = {
        { "the selected last of three", 3, 2, 2, 2, 1, 1, "B" },
        { "a chain before the selected one", 3, 2, 1, 0, 1, 0, "C" },
        { "a chain after the selected one", 3, 0, 0, 2, 0, 0, "A" },
        { "the selected first of three", 3, 0, 0, 0, 0, 0, "B" },
        { "the selected middle of three", 3, 1, 2, 1, 1, 1, "C" },
        { "the only chain", 1, 0, 0, 0, 0, 0, nullptr },
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        const auto track = settledTrack (chains (each.chainCount));
        track->setSelectedIndex (each.selected);
        track->setSelectedChainIndex (each.shown);
        settle();

        track->removeChain (*track->modules().get()[static_cast<std::size_t> (each.removed)]);
        settle();

        EXPECT_EQ (track->modules().get().size(), static_cast<std::size_t> (each.chainCount - 1));
        EXPECT_EQ (track->selectedIndex().get(), each.expectedSelected);
        EXPECT_EQ (track->selectedChainIndex().get(), each.expectedShown);
        const auto active = track->activeModule();
        // The null case is split off because comparing a `std::string` with a null `const char*`
        // is undefined. The other branch tests the pointer before it reads the name.
        if (each.expectedActive == nullptr)
            EXPECT_EQ (active, nullptr);
        else
            EXPECT_TRUE (active != nullptr && active->name().get() == each.expectedActive);
    }
}

TEST (TrackChains, AReorderedListKeepsTheSameChainsSelectedAndActive)
{
    const auto track = settledTrack (chains (3));
    track->setSelectedIndex (2);
    track->setSelectedChainIndex (1);
    settle();
    const auto list = track->modules().get();

    // The views move the last chain to the front.
    track->setModules ({ list[2], list[0], list[1] });
    settle();

    // The new order is C, A, B. C was playing at 2 and is now at 0; B was shown at 1 and is now at
    // 2. Both indices follow their chains, not their old numbers.
    EXPECT_EQ (track->selectedIndex().get(), 0);
    EXPECT_EQ (track->selectedChainIndex().get(), 2);
    EXPECT_EQ (track->activeModule(), list[2]);
    EXPECT_EQ (track->selectedChain(), list[1]);
}

TEST (TrackChains, RemovingAChainThatIsNotThereChangesNothing)
{
    const auto track = settledTrack (chains (2));
    track->setSelectedIndex (1);
    // A new chain with the name of the first one: an equal name must not be enough to remove the A
    // in the list.
    track->removeChain (*chainNamed ("A"));
    settle();
    EXPECT_EQ (namesOf (*track), (std::vector<std::string> { "A", "B" }));
    EXPECT_EQ (track->selectedIndex().get(), 1);
}

//==============================================================================
TEST (TrackChains, LockingMovesAnEffectToTheEndOfThePostEffects)
{
    const auto inItems = std::make_shared<VideoEffect>();
    const auto afterFeedback = std::make_shared<VideoEffect>();
    const auto elsewhere = std::make_shared<VideoEffect>();
    auto chain = std::make_shared<Chain> (Chain::EffectList { inItems });
    chain->setPostFeedback ({ afterFeedback });
    const auto track = settledTrack ({ chain });
    const auto already = std::make_shared<VideoEffect>();
    track->setLockedEffects ({ already });
    // Assigning a non-empty post list turns the switch on. It is turned off here so that the last
    // check can show locking turning it on.
    track->isPostFXEnabled().setIsOn (false);

    track->lockEffect (*elsewhere, *chain);
    EXPECT_EQ (track->lockedEffects().get().size(), 1u) << "an effect in no list of the chain stays out";
    EXPECT_FALSE (track->isPostFXEnabled().isOn());

    // The effect behind the feedback is locked before the one in the items, so the final list
    // shows the order of locking, after what was already there, and not the order in the chain.
    track->lockEffect (*afterFeedback, *chain);
    EXPECT_TRUE (chain->postFeedback().get().empty());
    track->lockEffect (*inItems, *chain);
    EXPECT_TRUE (chain->videoEffects().get().empty());

    EXPECT_EQ (track->lockedEffects().get(), (Track::EffectList { already, afterFeedback, inItems }));
    EXPECT_TRUE (track->isPostFXEnabled().isOn());
}

TEST (TrackChains, UnlockingMovesAnEffectBackToTheShownChain)
{
    const auto track = settledTrack (chains (2));
    const auto locked = std::make_shared<VideoEffect>();
    const auto existing = std::make_shared<VideoEffect>();
    track->modules().get()[1]->setVideoEffects ({ existing });
    track->setLockedEffects ({ locked });

    // Index 2 is one past the two chains, so no chain can take the effect. It has to stay locked,
    // or it would be in no list at all.
    track->setSelectedChainIndex (2);
    track->unlockEffect (*locked);
    EXPECT_EQ (track->lockedEffects().get().size(), 1u) << "no chain is shown";

    track->setSelectedChainIndex (1);
    track->unlockEffect (*std::make_shared<VideoEffect>());
    EXPECT_EQ (track->lockedEffects().get().size(), 1u) << "not a post effect";

    track->unlockEffect (*locked);
    EXPECT_TRUE (track->lockedEffects().get().empty());
    EXPECT_TRUE (track->isPostFXEnabled().isOn()) << "an emptied list leaves the switch on";
    // Chain 0 is the playing one and chain 1 the shown one: the effect goes to the shown chain,
    // behind those already there.
    EXPECT_EQ (track->modules().get()[1]->videoEffects().get(), (Track::EffectList { existing, locked }));
}

//==============================================================================
TEST (TrackPreset, APresetReplacesTheChainsAndLeavesValidSelections)
{
    // `amount` is the feedback amount after settling: 0.6 when the preset has feedback, 0 when it
    // has not. `postSwitch` follows the locked effects: one turns the switch on, an empty list
    // leaves it off as it was.
    const struct { const char* what; bool feedback; int lockedCount; float amount; bool postSwitch; } cases[] = {
        { "feedback on, one locked effect", true, 1, 0.6f, true },
        { "feedback off, no locked effects", false, 0, 0.0f, false },
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        auto list = chains (3);
        const auto playing = std::make_shared<VideoEffect> (
            ISFRenderWrapper::keptSource (std::make_shared<KeptSourcePayload> (RendererKind::externalVideo, Json::object())));
        list[2]->setVideoEffects ({ playing });
        const auto track = settledTrack (list);
        // Both selections start at 2, which names no chain in the one-chain list the preset
        // leaves, so they have to return to 0.
        track->setSelectedIndex (2);
        track->setSelectedChainIndex (2);
        // 0.3 differs from both results, 0.6 and 0, so a read before settling can tell a pending
        // change from a finished one.
        track->feedback().dryWet().setValueFromControl (0.3f);
        settle();
        PingCounter pings (*track);

        auto presetChain = chainNamed ("Preset");
        presetChain->setVideoEffects ({ std::make_shared<VideoEffect>() });
        ChainPreset preset (presetChain, each.feedback, std::nullopt, false);
        Track::EffectList locked;
        for (int i = 0; i < each.lockedCount; ++i)
            locked.push_back (std::make_shared<VideoEffect>());
        preset.setLockedEffects (locked);

        track->applyChainPreset (preset);

        ASSERT_EQ (track->modules().get().size(), 1u);
        const auto copy = track->modules().get()[0];
        EXPECT_NE (copy, presetChain) << "the track takes a copy";
        EXPECT_EQ (copy->name().get(), "Preset");
        EXPECT_EQ (track->activeModule(), copy);
        EXPECT_EQ (track->selectedIndex().get(), 0);
        EXPECT_EQ (track->selectedChainIndex().get(), 0);
        EXPECT_EQ (track->selectedChain(), copy);
        EXPECT_EQ (track->lockedEffects().get(), locked);
        EXPECT_EQ (track->isPostFXEnabled().isOn(), each.postSwitch);
        EXPECT_EQ (playing->renderer().get().kind(), RendererKind::empty) << "the replaced active chain lets its video go";
        EXPECT_FLOAT_EQ (track->feedback().dryWet().inputValue(), 0.3f) << "the amount is set on the main thread";
        // `settledCount` also lets the main thread run, which is why the amount is read once
        // before this line and once after it.
        EXPECT_EQ (pings.settledCount(), 2) << "the assignment's and the activation's";
        EXPECT_FLOAT_EQ (track->feedback().dryWet().inputValue(), each.amount);
        EXPECT_FALSE (copy->isRunning()) << "a track that is not rendering resumes nothing";
    }
}

TEST (TrackPreset, APresetWhoseChainCannotBeCopiedChangesNothing)
{
    const auto track = settledTrack (chains (2));
    ChainPreset preset;
    // A missing item cannot be written, so the preset's chain cannot be copied through its record.
    preset.chain()->setVideoEffects ({ nullptr });
    // The copy has to fail before the list is replaced: the call returns without an exception and
    // both chains stay.
    track->applyChainPreset (preset);
    settle();
    EXPECT_EQ (track->modules().get().size(), 2u);
}

} // namespace qv::test
