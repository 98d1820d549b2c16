/*
 * Inserts a chain preset into the project at the place the target names. The preset's chain is
 * duplicated and its locked effects are copied up front, then one visitor branch places them: the
 * items join an existing list as fresh copies, or the duplicated chain goes whole into an existing
 * or a new track. A video source target takes neither.
 */
#include "project/Project.h"

#include "platform/Overloaded.h"
#include "project/Chain.h"
#include "project/ChainPreset.h"
#include "project/ListAppend.h"
#include "project/ProjectAppState.h"
#include "project/Track.h"
#include "render/chain/VideoEffect.h"

#include <new>

namespace qv {

namespace {

// New items with the same settings as the given ones, through their records, each with a fresh
// id. An item whose record cannot be written or read is left out.
Chain::EffectList recordCopies (const Chain::EffectList& effects)
{
    // The order is kept, but the result can be shorter than the input: of three items whose second
    // fails, the first and third come back.
    Chain::EffectList copies;
    copies.reserve (effects.size());
    for (const auto& effect : effects)
    {
        try
        {
            auto copy = fromJson<std::shared_ptr<VideoEffect>> (toJson (*effect));
            copy->setId (Uuid::random());
            copies.push_back (std::move (copy));
        }
        catch (const std::bad_alloc&)
        {
            // bad_alloc derives from std::exception, so this handler has to stand first; the one
            // below would swallow it and drop the item silently.
            throw;
        }
        catch (const std::exception&)
        {
        }
    }
    return copies;
}

} // namespace

void Project::addChainPreset (const ChainPreset& preset, const AddTarget& target, bool blackOut)
{
    const auto& presetChain = preset.chain();
    auto chain = presetChain != nullptr ? presetChain->duplicate() : nullptr;
    // With no chain to insert the project stays untouched, and the right pane is not closed
    // either.
    if (chain == nullptr)
        return;

    const auto lockedCopies = recordCopies (preset.lockedEffects());

    std::visit (Overloaded {
        [&] (const AddTarget::Add& into)
        {
            auto& targetChain = *into.chain;
            targetChain.setVideoEffects (appended (targetChain.videoEffects().get(), recordCopies (chain->videoEffects())));
            targetChain.setPostFeedback (appended (targetChain.postFeedback().get(), lockedCopies));
        },
        [&] (const AddTarget::AddPost& into)
        {
            into.track->setLockedEffects (appended (into.track->lockedEffects().get(), recordCopies (chain->videoEffects())));
        },
        [&] (const AddTarget::AddPre& into)
        {
            into.track->setLockedPreEffects (appended (into.track->lockedPreEffects().get(), recordCopies (chain->videoEffects())));
        },
        [&] (const AddTarget::VideoSource&)
        {
            // A clip list takes no chain: nothing is inserted and the copies are dropped.
        },
        [&] (const AddTarget::NewChain& into)
        {
            into.track->addChain (chain, true);
            into.track->setLockedEffects (appended (into.track->lockedEffects().get(), lockedCopies));
        },
        [&] (const AddTarget::NewTrack&)
        {
            // The track gets its effects and name before it joins the list, and becomes current
            // only once the list holds it. Only this branch uses blackOut.
            auto track = Track::make (Track::ChainList { chain }, blackOut);
            track->setLockedEffects (appended (track->lockedEffects().get(), lockedCopies));
            track->setName (chain->name().get());
            setTracks (appended (trackList.get(), track));
            setCurrentTrackInUI (track);
        },
    }, target.target);

    if (auto state = appState())
        state->closeRightPane();
}

} // namespace qv
