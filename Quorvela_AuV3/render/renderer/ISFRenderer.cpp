#include "render/renderer/ISFRenderer.h"

#include "platform/Console.h"
#include "project/PreviewedEffect.h"
#include "project/Project.h"
#include "project/ProjectAppState.h"
#include "project/Track.h"
#include "render/gpu/GPUBuffer.h"
#include "render/gpu/GPUBufferCopier.h"
#include "render/gpu/GPUBufferPool.h"
#include "render/gpu/ISFRenderKit.h"
#include "render/loop/RenderManager.h"
#include "render/loop/SharedRenderSettings.h"
#include "render/mix/ISFMixer.h"
#include "render/renderer/FrameOutput.h"
#include "render/renderer/FrameStart.h"
#include "values/FloatValue.h"

#include <exception>
#include <string>
#include <utility>

namespace qv {

ISFRenderer::ISFRenderer() = default;
ISFRenderer::~ISFRenderer() = default;

void ISFRenderer::attach (std::shared_ptr<Project> newProject, std::shared_ptr<ProjectAppState> newAppState)
{
    project.store (newProject);
    appState.store (newAppState);
}

void ISFRenderer::start (std::shared_ptr<Project> newProject, std::shared_ptr<ProjectAppState> newAppState,
                         std::shared_ptr<RenderManager> renderManager, std::shared_ptr<RenderSubscriber> analyser)
{
    attach (std::move (newProject), std::move (newAppState));
    manager = renderManager;
    subscribedAnalyser = analyser;
    if (renderManager == nullptr)
        return;
    // The analyser ticks first, so each frame renders with the levels of the audio that reached
    // it before the frame rather than one tick later.
    if (analyser != nullptr)
        renderManager->subscribeOnRenderQueue (std::move (analyser));
    renderManager->subscribeOnRenderQueue (shared_from_this());
}

void ISFRenderer::stop()
{
    const auto renderManager = manager.lock();
    if (renderManager == nullptr)
        return;
    renderManager->unsubscribeOnRenderQueue (*this);
    if (const auto analyser = std::exchange (subscribedAnalyser, {}).lock())
        renderManager->unsubscribeOnRenderQueue (*analyser);
    attach (nullptr, nullptr);
}

void ISFRenderer::setBeatSource (std::shared_ptr<const BeatSource> source)
{
    clockDriver.setBeatSource (std::move (source));
}

void ISFRenderer::setFrameOutput (std::shared_ptr<FrameOutput> output)
{
    frameOutput.store (std::move (output));
}

void ISFRenderer::render()
{
    // Before this frame draws anything: the output may read back the last frame's composite,
    // whose drawing is done by now, without waiting on this frame's.
    if (const auto output = frameOutput.load())
        output->beginFrame();
    updateMasterValues (project.load().lock().get());
    latest = renderFrame();
}

void ISFRenderer::updateMasterValues (Project* open)
{
    if (open == nullptr)
        return;

    // The standard per-frame step: the source value, shaped when mapped, stored when it changed.
    open->mixer().dryWet().update (nullptr, open);

    const auto tracks = open->tracks().snapshot();
    for (const auto& track : *tracks)
        track->updateParameterValues (*open);
}

std::shared_ptr<FrameBuffer> ISFRenderer::renderFrame()
{
    // One size for the whole frame, even if the settings change it meanwhile.
    const RenderSize size = sharedRenderSize();
    const auto open = startFrame (project, clockDriver, black, size);
    if (open == nullptr)
        return nullptr;

    const auto ui = appState.load().lock();
    std::shared_ptr<FrameBuffer> current = black.current();
    const auto tracks = open->tracks().snapshot();
    for (const auto& track : *tracks)
    {
        // Read afresh for every track: the browser may change the preview at any moment, and a
        // track draws the one it sees.
        const auto previewed = ui != nullptr ? ui->previewedFX() : nullptr;
        current = track->render (*open, current, previewed.get(), size);
    }

    // A previewed item with a target was drawn by its track or chain above.
    if (ui != nullptr)
        if (const auto previewed = ui->previewedFX(); previewed != nullptr && ! previewed->targetId().has_value())
            current = previewed->renderMixed (current, nullptr, *open, size);

    if (current == nullptr)
        return nullptr;

    // The frame output sees the composite at full strength: the master fader acts on the screen only.
    publishComposite (*open, current);

    if (black.current() == nullptr)
        return nullptr;
    return open->mixer().mixBuffers (*open, black.current(), current, size);
}

void ISFRenderer::publishComposite (const Project& open, const std::shared_ptr<FrameBuffer>& composite)
{
    const auto output = frameOutput.load();
    if (output == nullptr || ! output->wantsFrame())
        return;
    const auto frame = std::dynamic_pointer_cast<GPUBuffer> (composite);
    const ISFRenderKit& kit = open.renderKit();
    if (frame == nullptr || kit.bufferCopier() == nullptr)
        return;

    try
    {
        // The output gets a copy of its own, so later steps can never change what it was handed.
        const auto copy = kit.bufferPool()->allocate (frame->width(), frame->height(), frame->format());
        kit.bufferCopier()->copy (*frame, *copy);
        output->publishFrame (copy);
    }
    catch (const std::exception& error)
    {
        // Only the output misses this frame; the picture on screen goes on.
        if (! outputFailureReported)
            consoleLine (std::string ("Frame output: ") + error.what());
        outputFailureReported = true;
    }
}

} // namespace qv
