#include "project/Track.h"

#include "project/Chain.h"
#include "project/PreviewedEffect.h"
#include "project/Project.h"
#include "render/chain/VideoEffect.h"
#include "render/gpu/GPUBuffer.h"
#include "render/loop/SharedRenderSettings.h"
#include "render/mix/ISFMixer.h"
#include "render/passes/ISFFeedback.h"
#include "render/passes/ISFResize.h"
#include "values/BoolValue.h"
#include "values/QuorvelaTextureManager.h"

namespace qv {

namespace {

bool hasPixelSize (const std::shared_ptr<FrameBuffer>& frame, const RenderSize& size)
{
    const auto* buffer = dynamic_cast<const GPUBuffer*> (frame.get());
    return buffer != nullptr && static_cast<double> (buffer->width()) == size.width
        && static_cast<double> (buffer->height()) == size.height;
}

} // namespace

void Track::updateParameterValues (const Project& project)
{
    // The mixer's amount follows the fader, so the fader goes first: this frame's mix uses this
    // frame's fader.
    faderValue->update (this, &project);
    trackMixer->dryWet().update (this, &project);
    feedbackStage->dryWet().update (this, &project);
    mod1Value->update (this, &project);
    mod2Value->update (this, &project);
    mod3Value->update (this, &project);

    if (preSwitch->renderValue())
        for (const auto& effect : *preEffects.snapshot())
            if (effect != nullptr)
                effect->updateDryWets (this, &project);

    if (postSwitch->renderValue())
        for (const auto& effect : *postEffects.snapshot())
            if (effect != nullptr)
                effect->updateDryWets (this, &project);

    if (const auto chain = activeModule())
        chain->updateParameterValues (this, project);
}

std::shared_ptr<FrameBuffer> Track::render (const Project& project, const std::shared_ptr<FrameBuffer>& input,
                                            const PreviewedEffect* previewed, const RenderSize& size)
{
    const auto chain = activeModule();
    if (chain == nullptr)
        return input;

    // The player runs also in frames in which the track is skipped: a fader at zero is its cue.
    autoPlayer->faderTick (*this);
    if (autoPlayer->isTimeActive())
        autoPlayer->timeTick (project.clock().continousTime());

    const float wet = trackMixer->dryWet().renderedValue();
    const bool closed = wet == 0.0f;
    if (closed && ! renderInBackgroundOn.load (std::memory_order_relaxed))
    {
        if (running)
        {
            running = false;
            chain->pause();
        }
        return input;
    }

    if (! running)
    {
        running = true;
        chain->resume();
    }

    const RenderSize trackSize = computeOverrideSize (size);

    // A composite of another size (after a track with its own size) is redrawn at the system
    // size first; an absent one becomes an empty frame.
    const std::shared_ptr<FrameBuffer> base =
        input != nullptr && hasPixelSize (input, trackSize) ? input : resizePass->render (input, project, sharedRenderSize());

    std::shared_ptr<FrameBuffer> current = base;

    if (preSwitch->renderValue())
        for (const auto& effect : *preEffects.snapshot())
            if (effect != nullptr)
                current = effect->renderSource (current, input, this, project, trackSize);

    current = chain->render (this, project, current, previewed, trackSize);

    if (postSwitch->renderValue())
        for (const auto& effect : *postEffects.snapshot())
            if (effect != nullptr)
                current = effect->renderSource (current, input, this, project, trackSize);

    if (previewed != nullptr && previewed->targetId() == storeKey)
    {
        auto preview = previewed->render (current, this, project, trackSize);
        if (current == nullptr)
            current = std::move (preview);
        else if (preview == nullptr)
            current = nullptr;
        else
            current = project.previewMixer().mixBuffers (project, current, std::move (preview), trackSize);
    }

    QuorvelaTextureManager::shared().setLastFrame (storeKey, current);

    // Rendered in the background only: stored for others to sample, nothing added to the composite.
    if (closed)
        return input;

    if (base == nullptr)
        return current;
    if (current == nullptr)
        return nullptr;
    return trackMixer->mixBuffers (project, base, current, trackSize);
}

RenderSize Track::computeOverrideSize (const RenderSize& size)
{
    if (! renderOverrideOn.load (std::memory_order_relaxed))
        return size;

    // Following the system's aspect ratio, the preset's size is worked out again when it changes.
    if (! renderKeepAspect.load (std::memory_order_relaxed) && cachedSize.aspectRatio != size.aspectRatio)
    {
        cachedSize.aspectRatio = size.aspectRatio;
        const auto pixels = RenderSize::size (cachedSize.renderSize, size.aspectRatio);
        cachedSize.width = pixels.width;
        cachedSize.height = pixels.height;
    }
    return cachedSize;
}

} // namespace qv
