#include "project/Project.h"

#include "platform/Overloaded.h"
#include "platform/dispatch/RenderQueue.h"
#include "project/Chain.h"
#include "project/ListAppend.h"
#include "project/ProjectAppState.h"
#include "project/Track.h"
#include "render/chain/VideoEffect.h"
#include "render/mix/ISFMixer.h"
#include "render/wrapper/ISFSceneWrapper.h"
#include "values/BoolValue.h"

namespace qv {

void Project::add (std::shared_ptr<VideoEffect> item, const AddTarget& target, bool applyPreviewMix,
                   const std::string& name)
{
    auto copyBlendMode = [this, applyPreviewMix, &item]
    {
        if (applyPreviewMix)
            item->mixer().setBlendMode (previewMixer().blendMode());
    };

    std::visit (Overloaded {
        [&] (const AddTarget::Add& into)
        {
            auto& chain = *into.chain;
            chain.setVideoEffects (appended (chain.videoEffects().get(), item));
            if (chain.videoEffects().get().size() == 1)
                chain.setName (name);
            copyBlendMode();
        },
        [&] (const AddTarget::AddPost& into)
        {
            into.track->setLockedEffects (appended (into.track->lockedEffects().get(), item));
            copyBlendMode();
        },
        [&] (const AddTarget::AddPre& into)
        {
            into.track->setLockedPreEffects (appended (into.track->lockedPreEffects().get(), item));
            copyBlendMode();
        },
        [&] (const AddTarget::VideoSource&)
        {
            // The media went into the layer's clip list; the project gains no item.
            copyBlendMode();
        },
        [&] (const AddTarget::NewChain& into)
        {
            into.track->addChain (std::make_shared<Chain> (Chain::EffectList { item }), true);
            copyBlendMode();
        },
        [&] (const AddTarget::NewTrack&)
        {
            auto track = Track::make (item, true);
            track->setName (item->renderer().get().name());
            setTracks (appended (trackList.get(), track));
            setCurrentTrackInUI (track);
            // The track's mixer takes the preview's settings; the item's own stays as it is.
            if (applyPreviewMix)
                copyPreviewMix (track->mixer());
        },
    }, target.target);

    finishAdding (item);
}

void Project::finishAdding (const std::shared_ptr<VideoEffect>& item)
{
    // The scene loads now, so that its parameters exist before the first frame. Scenes load on the
    // render thread; the project is held weakly, so a load still queued when it goes does nothing.
    if (auto scene = item->renderer().get().sceneWrapper())
        if (auto self = weak_from_this(); ! self.expired())
            renderQueue().async ([scene = std::move (scene), self = std::move (self)]
            {
                if (auto project = self.lock())
                    scene->loadScene (*project);
            });

    if (auto state = appState())
        state->closeRightPane();
}

void Project::copyPreviewMix (ISFMixer& into) const
{
    const auto& preview = previewMixer();
    into.blackOut().setIsOn (preview.blackOut().isOn());
    into.blendModeDidSet();
    into.setBlendMode (preview.blendMode());
}

} // namespace qv
