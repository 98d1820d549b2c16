/*
 * Draws and clears an item, choosing the work by which of four alternatives the variant holds.
 * renderMixed takes the item's own frame from render and lays it over the input with the project's
 * preview mixer. A null pointer in the variant gives a null frame and makes clear do nothing. The
 * methods are const, yet they change the objects the variant points to.
 */
#include "project/PreviewedEffect.h"

#include "platform/Overloaded.h"
#include "project/Chain.h"
#include "project/Project.h"
#include "project/Track.h"
#include "render/chain/LayerSource.h"
#include "render/chain/VideoEffect.h"
#include "render/mix/ISFMixer.h"
#include "values/FrameBuffer.h"

namespace qv {

PreviewedEffect::PreviewedEffect (std::optional<Uuid> targetId, Wrapper wrapper)
    : target (std::move (targetId)), item (std::move (wrapper))
{
}

std::shared_ptr<FrameBuffer> PreviewedEffect::render (const std::shared_ptr<FrameBuffer>& input, const Track* track,
                                                      const Project& project, const RenderSize& size) const
{
    // The previewed track or chain belongs to no project, so no other preview can aim at it:
    // none is spliced into it, which also keeps a preview from drawing itself again.
    return std::visit (Overloaded {
        [&] (const Source& source) -> std::shared_ptr<FrameBuffer>
        {
            if (source.layer == nullptr)
                return nullptr;
            return source.layer->render (track, project, size);
        },
        [&] (const std::shared_ptr<VideoEffect>& effect) -> std::shared_ptr<FrameBuffer>
        {
            if (effect == nullptr)
                return nullptr;
            return effect->renderSource (input, nullptr, track, project, size);
        },
        [&] (const std::shared_ptr<Track>& previewedTrack) -> std::shared_ptr<FrameBuffer>
        {
            if (previewedTrack == nullptr)
                return nullptr;
            previewedTrack->updateParameterValues (project);
            return previewedTrack->render (project, input, nullptr, size);
        },
        [&] (const std::shared_ptr<Chain>& chain) -> std::shared_ptr<FrameBuffer>
        {
            if (chain == nullptr)
                return nullptr;
            // The chain is updated against the track it is previewed in, which may be null; a
            // previewed track takes the project alone.
            chain->updateParameterValues (track, project);
            // This runs on every rendered frame, so resume must stay harmless on a chain that is
            // already running.
            chain->resume();
            return chain->render (track, project, input, nullptr, size);
        },
    }, item);
}

std::shared_ptr<FrameBuffer> PreviewedEffect::renderMixed (const std::shared_ptr<FrameBuffer>& input, const Track* track,
                                                           const Project& project, const RenderSize& size) const
{
    auto rendered = render (input, track, project, size);
    // With an input but nothing rendered the result is null, not the input, so a caller that wants
    // the picture underneath must fall back to it.
    if (input != nullptr && rendered != nullptr)
        return project.previewMixer().mixBuffers (project, input, std::move (rendered), size);
    return rendered;
}

void PreviewedEffect::clear() const
{
    // std::visit compiles only when each alternative has a matching lambda, so a new kind of item
    // needs a branch both here and in render.
    std::visit (Overloaded {
        [] (const Source& source)
        {
            if (source.layer != nullptr && source.layer->kind() == RendererKind::externalVideo)
                source.layer->clear();
        },
        [] (const std::shared_ptr<VideoEffect>& effect)
        {
            // The variant goes on holding the effect itself; only its renderer is cleared.
            if (effect != nullptr)
                effect->clearRenderer();
        },
        [] (const std::shared_ptr<Track>& previewedTrack)
        {
            if (previewedTrack == nullptr)
                return;
            // The track's other modules are left as they are, and a track without an active one
            // needs nothing.
            if (auto active = previewedTrack->activeModule())
                active->clear();
        },
        [] (const std::shared_ptr<Chain>& chain)
        {
            if (chain != nullptr)
                chain->clear();
        },
    }, item);
}

} // namespace qv
