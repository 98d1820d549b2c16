/*
 * Checks how Project::add places a single item for each AddTarget case, how the preview mixer's
 * settings are carried over, and how AddTarget compares and hashes. A fixture supplies a project
 * with one track and one empty chain, already bound to a UI state that counts pane closings and
 * keeps the current track. Unlike the contents of a preset, an item goes in as the very same
 * object, so the tests compare pointers. Selecting a new chain and loading a scene happen in
 * queued work, and the tests call test::settle() before they look at either.
 */
#include "ProjectTestSupport.h"
#include "support/RenderQueue.h"

#include "render/gpu/ISFRenderKit.h"
#include "render/mix/ISFMixer.h"
#include "values/BoolValue.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using test::RecordingAppState;

// A connected project with one track of one empty chain, and a UI state.
class AddFixture : public ::testing::Test
{
protected:
    AddFixture()
    {
        project->setTracks ({ track });
        // connect starts the autosave timer and clear stops it again, emptying the tracks on the
        // way; the second setTracks restores the one track.
        project->connect (ui, nullptr);
        project->clear();
        project->setTracks ({ track });
        // The tests count closings from zero, whatever the set-up caused.
        ui->paneClosings = 0;
    }

    ~AddFixture() override { test::settle(); }

    std::shared_ptr<Project> project = Project::make();
    std::shared_ptr<RecordingAppState> ui = std::make_shared<RecordingAppState>();
    std::shared_ptr<Chain> chain = std::make_shared<Chain>();
    std::shared_ptr<Track> track = Track::make (Track::ChainList { chain }, false);
};

TEST_F (AddFixture, AnItemAddedToAnEmptyChainNamesItAndTheNextOneLeavesTheName)
{
    auto first = test::shaderItem();
    // The last argument names the chain only while it is empty; the second add passes another name
    // that must have no effect.
    project->add (first, AddTarget { AddTarget::Add { chain } }, false, "Text");
    EXPECT_EQ (chain->videoEffects().get(), (Chain::EffectList { first }));
    EXPECT_EQ (chain->name().get(), "Text");

    auto second = test::shaderItem();
    project->add (second, AddTarget { AddTarget::Add { chain } }, false, "Other");
    EXPECT_EQ (chain->videoEffects().get(), (Chain::EffectList { first, second }));
    EXPECT_EQ (chain->name().get(), "Text");
    EXPECT_EQ (ui->paneClosings, 2);
}

// The number drives two switches, one that builds the target and one that picks the checks, so a
// new number has to be handled in both.
struct TargetCase
{
    const char* what;
    int target; // 0 add, 1 post, 2 pre, 3 new chain, 4 a video layer's clip list
};

TEST_F (AddFixture, EachTargetTakesTheItemAndThePreviewBlendModeWhenAsked)
{
    const TargetCase cases[] = { { "into the chain", 0 }, { "post effects", 1 }, { "pre effects", 2 }, { "new chain", 3 },
                                 { "a clip list", 4 } };
    project->previewMixer().setBlendMode (BlendMode::add);

    // Five targets times two settings give ten rounds on one fixture, and items pile up in it. The
    // counts are therefore taken anew in each round and compared as differences.
    for (const auto& each : cases)
        for (const bool applyPreviewMix : { false, true })
        {
            SCOPED_TRACE (std::string (each.what) + (applyPreviewMix ? " with the preview mix" : ""));
            auto item = test::shaderItem();
            // Black-out is off and the mode is max, so taking over the preview's add shows up as a
            // change from max to add.
            item->mixer().blackOut().setIsOn (false);
            item->mixer().setBlendMode (BlendMode::max);
            const auto chainsBefore = track->modules().get().size();
            const auto itemsBefore = chain->videoEffects().get().size();
            const int closingsBefore = ui->paneClosings;

            // Each branch of the switch, the default included, replaces this target, which is why
            // the project still has one track at the end of a round.
            AddTarget target { AddTarget::NewTrack {} };
            switch (each.target)
            {
                case 0: target = AddTarget { AddTarget::Add { chain } }; break;
                case 1: target = AddTarget { AddTarget::AddPost { track } }; break;
                case 2: target = AddTarget { AddTarget::AddPre { track } }; break;
                case 3: target = AddTarget { AddTarget::NewChain { track } }; break;
                // The default stands for number 4 here, whereas in the second switch it stands for
                // number 3.
                default: target = AddTarget { AddTarget::VideoSource { nullptr, Uuid::random(), chain } }; break;
            }
            project->add (item, target, applyPreviewMix, "Name");
            // A new chain is selected by a task on the main queue.
            test::settle();

            switch (each.target)
            {
                case 0:
                    EXPECT_EQ (chain->videoEffects().get().back(), item);
                    break;
                case 1:
                    EXPECT_EQ (track->lockedEffects().get().back(), item);
                    EXPECT_TRUE (track->isPostFXEnabled().isOn());
                    break;
                case 2:
                    EXPECT_EQ (track->lockedPreEffects().get().back(), item);
                    EXPECT_TRUE (track->isPreFXEnabled().isOn());
                    break;
                case 4:
                    // The media go into the list; the project gains nothing.
                    EXPECT_EQ (chain->videoEffects().get().size(), itemsBefore);
                    EXPECT_EQ (track->modules().get().size(), chainsBefore);
                    break;
                default:
                {
                    ASSERT_EQ (track->modules().get().size(), chainsBefore + 1);
                    const auto& added = track->modules().get().back();
                    EXPECT_EQ (added->videoEffects().get(), (Chain::EffectList { item }));
                    // The new chain takes the renderer's name; the name passed to add is not used
                    // here.
                    EXPECT_EQ (added->name().get(), item->renderer().get().name());
                    EXPECT_EQ (track->selectedChain(), added);
                    break;
                }
            }
            EXPECT_EQ (item->mixer().blendMode(), applyPreviewMix ? BlendMode::add : BlendMode::max);
            EXPECT_EQ (ui->paneClosings, closingsBefore + 1);
            EXPECT_EQ (project->tracks().get().size(), 1u);
        }
}

TEST_F (AddFixture, ThePreviewBlendModeTurnsIntoItsBlackOutFormOnAnItemWithBlackOut)
{
    project->previewMixer().setBlendMode (BlendMode::add);
    auto item = test::shaderItem();
    // The item starts with black-out on, so the plain mode is stored as add while the active one
    // becomes addBO.
    ASSERT_TRUE (item->mixer().blackOut().isOn());
    project->add (item, AddTarget { AddTarget::Add { chain } }, true, "Name");
    EXPECT_EQ (item->mixer().blendMode(), BlendMode::add);
    EXPECT_EQ (item->mixer().activeBlendMode(), BlendMode::addBO);
}

TEST_F (AddFixture, ANewTrackIsNamedAfterTheItemAppendedMadeCurrentAndTakesThePreviewMix)
{
    project->previewMixer().setBlendMode (BlendMode::subtract);
    project->previewMixer().blackOut().setIsOn (true);
    test::PingCounter pings;
    // Attached only after the fixture has set its tracks, so the count covers this add alone.
    project->attachNotifications (pings.centre);
    auto item = test::shaderItem();
    item->mixer().setBlendMode (BlendMode::max);

    project->add (item, AddTarget { AddTarget::NewTrack {} }, true, "ignored");

    ASSERT_EQ (project->tracks().get().size(), 2u);
    const auto& added = project->tracks().get()[1];
    EXPECT_EQ (added->name().get(), item->renderer().get().name());
    EXPECT_EQ (added->trackIndex().get(), 1);
    EXPECT_EQ (ui->currentTrack, added);
    // For a new track the preview mix goes to the track's mixer; the item keeps max.
    EXPECT_EQ (added->mixer().blendMode(), BlendMode::subtract);
    EXPECT_TRUE (added->mixer().blackOut().isOn());
    EXPECT_EQ (item->mixer().blendMode(), BlendMode::max) << "the item's own mixer stays";
    EXPECT_EQ (pings.count, 1);
    EXPECT_EQ (ui->paneClosings, 1);
}

TEST_F (AddFixture, TheItemsSceneIsLoadedOnTheRenderThreadSoItsParametersExistBeforeTheFirstFrame)
{
    if (project->renderKit().context() == nullptr)
        GTEST_SKIP() << "no GL context";

    auto item = test::shaderItem();
    const auto scene = item->renderer().get().sceneWrapper();
    ASSERT_NE (scene, nullptr);
    // The parameters are absent until the scene has been loaded, so finding some afterwards proves
    // that the add triggered the loading.
    ASSERT_TRUE (scene->parameters().get().empty());

    project->add (item, AddTarget { AddTarget::Add { chain } }, true, "Name");
    test::settle();

    EXPECT_NE (test::onRenderQueue ([&] { return scene->scene(); }), nullptr);
    EXPECT_FALSE (scene->parameters().get().empty());
}

TEST (ProjectAdd, WithoutAUIStateANewTrackIsStillAppended)
{
    auto project = Project::make();
    auto item = test::shaderItem();
    project->add (item, AddTarget { AddTarget::NewTrack {} }, true, "Name");
    ASSERT_EQ (project->tracks().get().size(), 1u);
    // The item is wrapped in a chain, and the chain in the track, although no UI state was ever
    // connected.
    EXPECT_EQ (project->tracks().get()[0]->modules().get()[0]->videoEffects().get(), (Chain::EffectList { item }));
    test::settle();
}

TEST (ProjectAdd, CopyingThePreviewMixSetsBlackOutThenTheMode)
{
    Project project;
    project.previewMixer().setBlendMode (BlendMode::diff);
    for (const bool blackOut : { false, true })
    {
        project.previewMixer().blackOut().setIsOn (blackOut);
        // The mixer starts with the opposite black-out and another mode, so a copy that missed
        // either one would fail. With black-out on, diff must come out as diffBO.
        ISFMixer mixer (BlendMode::max, ! blackOut);
        project.copyPreviewMix (mixer);
        EXPECT_EQ (mixer.blendMode(), BlendMode::diff);
        EXPECT_EQ (mixer.blackOut().isOn(), blackOut);
        EXPECT_EQ (mixer.activeBlendMode(), blackOut ? BlendMode::diffBO : BlendMode::diff);
    }
}

//==============================================================================
// Add targets.

TEST (AddTarget, TargetIdsAndEqualityFollowTheCase)
{
    auto chain = std::make_shared<Chain>();
    auto track = test::plainTrack();
    // Reading the record back gives a second object with the same id; the new name then shows that
    // the name has no part in comparing tracks.
    auto twin = fromJson<std::shared_ptr<Track>> (toJson (*track));
    twin->setName ("renamed twin");
    auto otherTrack = test::plainTrack();

    const AddTarget add { AddTarget::Add { chain } };
    const AddTarget post { AddTarget::AddPost { track } };
    const AddTarget pre { AddTarget::AddPre { track } };
    const AddTarget newChain { AddTarget::NewChain { track } };
    const AddTarget newTrack { AddTarget::NewTrack {} };
    const Uuid listId = Uuid::random();
    const AddTarget clips { AddTarget::VideoSource { nullptr, listId, chain } };

    EXPECT_EQ (add.targetId(), chain->id());
    EXPECT_EQ (post.targetId(), track->id());
    EXPECT_EQ (pre.targetId(), track->id());
    EXPECT_EQ (newChain.targetId(), track->id());
    EXPECT_EQ (newTrack.targetId(), std::nullopt);
    EXPECT_EQ (clips.targetId(), chain->id());

    const AddTarget all[] = { add, post, pre, newChain, newTrack, clips };
    // All 36 ordered pairs are compared. Targets of different cases must differ even where they
    // hold the same track or chain, as post, pre and newChain do.
    for (std::size_t i = 0; i < std::size (all); ++i)
        for (std::size_t j = 0; j < std::size (all); ++j)
            EXPECT_EQ (all[i] == all[j], i == j) << i << " against " << j;

    EXPECT_EQ (newTrack, (AddTarget { AddTarget::NewTrack {} }));
    EXPECT_EQ (post, (AddTarget { AddTarget::AddPost { twin } })) << "tracks by id";
    EXPECT_EQ (post.hashValue(), (AddTarget { AddTarget::AddPost { twin } }).hashValue());
    EXPECT_NE (post, (AddTarget { AddTarget::AddPost { otherTrack } }));
    EXPECT_NE (post.hashValue(), pre.hashValue()) << "the case number is hashed";

    // Clip lists by the list's id and the chain.
    const AddTarget sameList { AddTarget::VideoSource { nullptr, listId, Chain::fromTransferText (chain->transferText()) } };
    // The transfer text carries the chain's id, so sameList holds a different object that still
    // counts as the same chain.
    EXPECT_EQ (clips, sameList);
    EXPECT_EQ (clips.hashValue(), sameList.hashValue());
    EXPECT_NE (clips, (AddTarget { AddTarget::VideoSource { nullptr, Uuid::random(), chain } }));
    EXPECT_NE (clips, (AddTarget { AddTarget::VideoSource { nullptr, listId, std::make_shared<Chain>() } }));
}

TEST (AddTarget, ChainTargetsCompareTheChainsIdItemsAndName)
{
    auto chain = std::make_shared<Chain>();
    auto same = Chain::fromTransferText (chain->transferText());
    ASSERT_EQ (same->id(), chain->id());
    const AddTarget target { AddTarget::Add { chain } };

    EXPECT_EQ (target, (AddTarget { AddTarget::Add { same } }));
    EXPECT_EQ (target.hashValue(), (AddTarget { AddTarget::Add { same } }).hashValue());

    same->setName ("another name");
    EXPECT_NE (target, (AddTarget { AddTarget::Add { same } }));
    // The name goes back first, so the next difference can come from the items alone.
    same->setName (chain->name().get());
    same->setVideoEffects ({ test::shaderItem() });
    EXPECT_NE (target, (AddTarget { AddTarget::Add { same } }));
    EXPECT_NE (target, (AddTarget { AddTarget::Add { std::make_shared<Chain>() } }));
}

} // namespace
} // namespace qv
