/*
 * Checks a track apart from its chain operations: how it is made, its effect switches, override
 * size, equality and hash, its entry in the shared frame store, and the modulation sources its
 * parameters use. A setter shows at once in the track's own value, while the render-side copy
 * follows over the render queue, so tests drain or settle before they read it there. The
 * modulation tests compare whole `Track::Mods` values, so an extra flag fails as surely as a
 * missing one.
 */
#include "TrackTestSupport.h"

#include "render/chain/ISFRenderWrapper.h"
#include "render/chain/KeptSourcePayload.h"
#include "render/chain/VideoEffect.h"
#include "render/mix/ISFMixer.h"
#include "render/passes/ISFFeedback.h"
#include "render/wrapper/ISFSceneWrapper.h"
#include "values/BoolValue.h"
#include "values/FloatValue.h"
#include "values/Parameter.h"
#include "values/QuorvelaTextureManager.h"

#include <gtest/gtest.h>

#include <set>

namespace qv::test {

namespace {

// A frame the store can hold without a GPU.
struct MarkerFrame final : FrameBuffer
{
};

// Null when the store has no frame under the id, which is how the tests recognise a dropped entry.
// The lambda's result comes back through `onRenderQueue`, so the read is finished on return.
std::shared_ptr<FrameBuffer> storedFrame (const Uuid& id)
{
    return onRenderQueue ([&] { return QuorvelaTextureManager::shared().lastFrame (id); });
}

void store (const Uuid& id, std::shared_ptr<FrameBuffer> frame)
{
    onRenderQueue ([&] { QuorvelaTextureManager::shared().setLastFrame (id, frame); });
}

// The mapping sits on the mixer's dry/wet amount, one of the places searched for modulation. The
// channel picks the flag for `ParameterSource::global`, where 2 stands for `global3`.
std::shared_ptr<VideoEffect> effectMappedTo (ParameterSource source, std::int64_t channel = 0)
{
    auto effect = std::make_shared<VideoEffect>();
    effect->mixer().dryWet().setMap (ParameterSourceData (source, channel));
    return effect;
}

} // namespace

TEST (TrackModel, AMadeTrackOverNoChainsHasNothingActive)
{
    const auto track = settledTrack ({}, false);
    EXPECT_TRUE (track->modules().get().empty());
    EXPECT_EQ (track->activeModule(), nullptr);
    // The shown index is 0 even with no chain to point at, so whether a chain is shown can be told
    // from `selectedChain` but not from the index.
    EXPECT_EQ (track->selectedChainIndex().get(), 0);
    EXPECT_EQ (track->selectedChain(), nullptr);
    EXPECT_TRUE (track->focusFirstEffect());
    EXPECT_FALSE (track->mixer().blackOut().isOn());
}

TEST (TrackModel, AMadeTracksMixerFollowsTheFader)
{
    for (const bool blackOut : { false, true })
    {
        const auto track = settledTrack (chains (1), blackOut);
        EXPECT_EQ (track->mixer().blendMode(), BlendMode::max);
        EXPECT_EQ (track->mixer().blackOut().isOn(), blackOut);
        // An assertion, because the next check dereferences the optional, which is undefined when
        // the amount has no mapping.
        ASSERT_TRUE (track->mixer().dryWet().map().has_value());
        EXPECT_EQ (track->mixer().dryWet().map()->source, ParameterSource::fader);
        EXPECT_EQ (track->activeModule(), track->modules().get()[0]);
    }
}

TEST (TrackModel, AMadeTrackGetsEveryColourByChance)
{
    // 200 fair draws of ten colours all appear except with a chance of about 1 in 10^8.
    std::set<TrackColor> seen;
    for (int i = 0; i < 200 && seen.size() < allTrackColors.size(); ++i)
        seen.insert (Track::make (Track::ChainList {}, false)->color().get());
    settle();
    EXPECT_EQ (seen.size(), allTrackColors.size());
}

TEST (TrackModel, ATrackOverOneEffectNamesItsChainAfterTheRenderer)
{
    const auto gif = std::make_shared<VideoEffect> (
        ISFRenderWrapper::keptSource (std::make_shared<KeptSourcePayload> (RendererKind::gif, Json::object())));
    const auto track = Track::make (gif, true);
    settle();
    ASSERT_EQ (track->modules().get().size(), 1u);
    EXPECT_EQ (track->modules().get()[0]->name().get(), "GIF");
    ASSERT_EQ (track->modules().get()[0]->videoEffects().get().size(), 1u);
    // Compares pointers, so the chain must hold the very effect that was passed in and not a copy
    // of it.
    EXPECT_EQ (track->modules().get()[0]->videoEffects().get()[0], gif);
    EXPECT_TRUE (track->mixer().blackOut().isOn());
}

TEST (TrackModel, TheDefaultTrackHasOneEmptyBus)
{
    const auto track = std::make_shared<Track>();
    ASSERT_EQ (track->modules().get().size(), 1u);
    EXPECT_EQ (track->modules().get()[0]->name().get(), "FX Bus");
    EXPECT_EQ (track->color().get(), TrackColor::red);
    EXPECT_EQ (track->overrideRenderSize().get(), RenderSize (RenderSize::Size::p320x180, RenderSize::AspectRatio::r1x1));
    // Read without draining the render queue: a new track has its cached size from construction,
    // whereas a later change needs a hop to get there.
    EXPECT_EQ (track->cachedOverrideSize(), track->overrideRenderSize().get());
}

TEST (TrackModel, EffectListsTurnTheirSwitchOnButNeverOff)
{
    const auto track = settledTrack (chains (1));
    // The order matters: an empty list leaves the switch off at first, one effect turns it on, and
    // emptying the list again leaves it on. A switch that merely mirrored "not empty" would fail
    // the last step.
    track->setLockedEffects ({});
    EXPECT_FALSE (track->isPostFXEnabled().isOn());
    track->setLockedEffects ({ std::make_shared<VideoEffect>() });
    EXPECT_TRUE (track->isPostFXEnabled().isOn());
    track->setLockedEffects ({});
    EXPECT_TRUE (track->isPostFXEnabled().isOn());

    track->setLockedPreEffects ({ std::make_shared<VideoEffect>() });
    EXPECT_TRUE (track->isPreFXEnabled().isOn());
    settle();
    EXPECT_TRUE (onRenderQueue ([&] { return track->isPreFXEnabled().renderValue(); }));
}

TEST (TrackModel, TheOverrideSizeReachesTheRenderSideOneQueueHopLater)
{
    const auto track = settledTrack (chains (1));
    const RenderSize size (RenderSize::Size::p960x540, RenderSize::AspectRatio::r9x16);
    track->setOverrideRenderSize (size);
    EXPECT_EQ (track->overrideRenderSize().get(), size);
    // The setter changes the model value at once and leaves the render-side copy to the queue;
    // read before the drain, the cached size could still be the old one.
    drainRenderQueue();
    EXPECT_EQ (onRenderQueue ([&] { return track->cachedOverrideSize(); }), size);
}

TEST (TrackModel, TracksAreEqualByIdAlone)
{
    const auto first = settledTrack (chains (1));
    // Takes the record of another track with three chains and replaces its id alone. The decoded
    // track differs from `first` in its chains and still has to be equal to it.
    Json record = toJson (*settledTrack (chains (3)));
    record["id"] = first->id().toString();
    const auto second = fromJson<std::shared_ptr<Track>> (record);
    settle();
    EXPECT_EQ (*first, *second);
    EXPECT_FALSE (*first == *settledTrack (chains (1)));
}

TEST (TrackModel, TheHashFollowsChainsColourSelectionAndPostEffects)
{
    const auto track = settledTrack (chains (2));
    // A made track gets its colour by chance. Without a fixed start it could already be blue, and
    // the first change below would then leave the hash as it was.
    track->setColor (TrackColor::red);
    const auto start = track->hashValue();
    EXPECT_EQ (track->hashValue(), start) << "the hash is stable";

    const struct { const char* what; std::function<void()> change; } changes[] = {
        { "colour", [&] { track->setColor (TrackColor::blue); } },
        { "selection", [&] { track->setSelectedIndex (1); } },
        { "post effects", [&] { track->setLockedEffects ({ std::make_shared<VideoEffect>() }); } },
        { "a chain's name", [&] { track->modules().get()[0]->setName ("Renamed"); } },
        { "the chain list", [&] { track->addChain (chainNamed ("C"), false); } },
    };
    auto previous = start;
    for (const auto& each : changes)
    {
        SCOPED_TRACE (each.what);
        each.change();
        settle();
        // Compared with the hash after the preceding change, not with the first one, so each
        // change has to move it by itself. The changes pile up: the renaming happens with the
        // track already blue.
        EXPECT_NE (track->hashValue(), previous);
        previous = track->hashValue();
    }
}

TEST (TrackModel, RegeneratingIdsRenewsTrackChainsAndTheirItemsOnly)
{
    auto item = std::make_shared<VideoEffect>();
    auto chain = std::make_shared<Chain> (Chain::EffectList { item });
    auto afterFeedback = std::make_shared<VideoEffect>();
    chain->setPostFeedback ({ afterFeedback });
    const auto track = settledTrack ({ chain });
    auto locked = std::make_shared<VideoEffect>();
    auto pre = std::make_shared<VideoEffect>();
    track->setLockedEffects ({ locked });
    track->setLockedPreEffects ({ pre });

    const auto oldTrack = track->id();
    const auto oldChain = chain->id();
    const auto oldItem = item->id();
    // An effect behind the feedback, a post effect and a pre effect: regeneration does not reach
    // these three, unlike the effect in the chain's items.
    const auto kept = std::vector { afterFeedback->id(), locked->id(), pre->id() };
    // A frame under the old id lets the test see that renewing the id also removes the entry filed
    // under it.
    store (oldTrack, std::make_shared<MarkerFrame>());

    track->regenerateIdentifiers();

    EXPECT_NE (track->id(), oldTrack);
    EXPECT_NE (chain->id(), oldChain);
    EXPECT_NE (item->id(), oldItem);
    EXPECT_EQ ((std::vector { afterFeedback->id(), locked->id(), pre->id() }), kept);
    EXPECT_EQ (storedFrame (oldTrack), nullptr) << "the old id names no track any more";
}

TEST (TrackModel, ATrackThatGoesAwayDropsItsStoredFrame)
{
    auto track = settledTrack (chains (1));
    const auto id = track->id();
    const auto other = Uuid::random();
    store (id, std::make_shared<MarkerFrame>());
    store (other, std::make_shared<MarkerFrame>());

    track.reset();
    // The track was released outside the render queue, so the drop of its frame is a task there
    // and has to run before the store is read.
    drainRenderQueue();

    EXPECT_EQ (storedFrame (id), nullptr);
    EXPECT_NE (storedFrame (other), nullptr) << "other entries stay";

    // Released inside the render queue, the drop happens there at once.
    auto onQueue = settledTrack (chains (1));
    const auto queuedId = onQueue->id();
    store (queuedId, std::make_shared<MarkerFrame>());
    // Release and read share one block on the queue. A drop that was queued once more would run
    // after this block, and the frame would still be found.
    EXPECT_TRUE (onRenderQueue ([&]
    {
        onQueue.reset();
        return QuorvelaTextureManager::shared().lastFrame (queuedId) == nullptr;
    }));
    // This id belongs to no track, so no destructor takes its entry out of the shared store.
    onRenderQueue ([&] { QuorvelaTextureManager::shared().remove (other); });
}

//==============================================================================
TEST (TrackMods, OneMappingSetsTheFlagOfItsSource)
{
    // Channels count from 0 and flags from 1: `global` with channel 0 sets `global1`, channel 2
    // `global3`, channel 7 `global8`. The other sources name their flag themselves, so `mod3` with
    // channel 3 is still `mod3`.
    const struct { ParameterSource source; std::int64_t channel; bool Track::Mods::*flag; } cases[] = {
        { ParameterSource::mod1, 0, &Track::Mods::mod1 },
        { ParameterSource::mod2, 0, &Track::Mods::mod2 },
        { ParameterSource::mod3, 3, &Track::Mods::mod3 },
        { ParameterSource::color, 0, &Track::Mods::color },
        { ParameterSource::global, 0, &Track::Mods::global1 },
        { ParameterSource::global, 2, &Track::Mods::global3 },
        { ParameterSource::global, 7, &Track::Mods::global8 },
        { ParameterSource::global5, 0, &Track::Mods::global5 },
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE (toJson (each.source).dump() + " channel " + std::to_string (each.channel));
        Track::Mods expected;
        expected.*each.flag = true;
        Track::Mods mods;
        Track::collectModUsage (ParameterSourceData (each.source, each.channel), mods);
        EXPECT_EQ (mods, expected);
    }
}

TEST (TrackMods, SourcesWithoutAFlagAndChannelsOutsideTheGlobalsSetNothing)
{
    // Global channels run from 0 to 7. 8 and -1 lie just outside and are ignored, not clamped to
    // `global8` or `global1`.
    const struct { ParameterSource source; std::int64_t channel; } cases[] = {
        { ParameterSource::fader, 0 }, { ParameterSource::lfo, 0 }, { ParameterSource::audioLow, 0 },
        { ParameterSource::time, 0 },  { ParameterSource::global, 8 }, { ParameterSource::global, -1 },
    };
    for (const auto& each : cases)
    {
        Track::Mods mods;
        Track::collectModUsage (ParameterSourceData (each.source, each.channel), mods);
        EXPECT_EQ (mods, Track::Mods {}) << toJson (each.source).dump() << " " << each.channel;
    }
    Track::Mods mods;
    Track::collectModUsage (std::nullopt, mods);
    EXPECT_EQ (mods, Track::Mods {});
}

TEST (TrackMods, TheTrackUnitesItsEffectsChainsAndOwnAmounts)
{
    auto chained = std::make_shared<Chain> (Chain::EffectList { effectMappedTo (ParameterSource::global, 2) });
    auto withFeedback = chainNamed ("Echo");
    withFeedback->setFeedback (true);
    const auto track = settledTrack ({ chained, withFeedback });
    // These two flags come from the chains alone and are there after settling, without a call to
    // `updateActiveMods`.
    EXPECT_TRUE (track->activeMods().get().global3);
    EXPECT_TRUE (track->activeMods().get().feedback);

    track->setLockedPreEffects ({ effectMappedTo (ParameterSource::mod2) });
    track->setLockedEffects ({ effectMappedTo (ParameterSource::color) });
    track->feedback().dryWet().setMap (ParameterSourceData (ParameterSource::mod3, 0));
    track->fader().setMap (ParameterSourceData (ParameterSource::mod1, 0));
    // Collects again, now that the track's own amounts have mappings too. The result is a union,
    // so the flags from the chains stay beside those of the pre effects, post effects and feedback
    // amount.
    track->updateActiveMods();

    Track::Mods expected;
    expected.global3 = true;
    expected.feedback = true;
    expected.mod2 = true;
    expected.color = true;
    expected.mod3 = true;
    EXPECT_EQ (track->activeMods().get(), expected) << "the fader's own mapping is not examined";
}

TEST (TrackMods, FloatAndColourParametersOfAScenesCount)
{
    auto scene = std::make_shared<ISFSceneWrapper> ("Transform");
    auto amount = std::make_shared<FloatValue> (0.5f);
    amount->setMap (ParameterSourceData (ParameterSource::global, 4));
    auto colour = std::make_shared<ColorValue>();
    // One mapped component, here `s`, is enough for the whole colour parameter to count.
    colour->s().setMap (ParameterSourceData (ParameterSource::mod1, 0));
    scene->setParameters ({ std::make_shared<Parameter> ("amount", ParameterType::float_, amount),
                            std::make_shared<Parameter> ("tint", ParameterType::color, colour) });
    const auto effect = std::make_shared<VideoEffect> (ISFRenderWrapper::isf (scene));

    Track::Mods expected;
    expected.global5 = true;
    expected.mod1 = true;
    // Global channel 4 gives `global5`. `modUsage` works on a list of effects, so no track is
    // needed.
    EXPECT_EQ (Track::modUsage ({ effect }), expected);
}

} // namespace qv::test
