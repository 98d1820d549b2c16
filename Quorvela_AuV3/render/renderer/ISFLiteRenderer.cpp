/*
 * Draws a frame by passing one image along: the black base enters the first track, each result
 * enters the next, then come the previewed item and the master mix. Parameter values are updated
 * before any drawing.
 */
#include "render/renderer/ISFLiteRenderer.h"

#include "project/PreviewedEffect.h"
#include "project/Project.h"
#include "project/ProjectAppState.h"
#include "project/Track.h"
#include "render/gpu/ISFRenderKit.h"
#include "render/mix/ISFMixer.h"
#include "render/renderer/FrameStart.h"
#include "render/renderer/ISFRenderer.h"

namespace qv {

ISFLiteRenderer::ISFLiteRenderer() = default;
ISFLiteRenderer::~ISFLiteRenderer() = default;

void ISFLiteRenderer::setBeatSource (std::shared_ptr<const BeatSource> source)
{
    clockDriver.setBeatSource (std::move (source));
}

RenderSize ISFLiteRenderer::size() const
{
    const std::lock_guard<std::mutex> guard (sizeMutex);
    return renderSizeSetting;
}

void ISFLiteRenderer::setSize (const RenderSize& newSize)
{
    const std::lock_guard<std::mutex> guard (sizeMutex);
    renderSizeSetting = newSize;
}

void ISFLiteRenderer::render()
{
    ISFRenderer::updateMasterValues (project.load().lock().get());
    // The size is copied under the lock once, so a change midway waits for the next frame. A
    // failed frame stores null here and drops the previous picture.
    latest = renderFrame (size());
}

std::shared_ptr<FrameBuffer> ISFLiteRenderer::renderFrame (const RenderSize& renderSize)
{
    // This strong reference keeps the project alive until the frame ends, since the member holds
    // it only weakly.
    const auto open = startFrame (project, clockDriver, black, renderSize);
    if (open == nullptr)
        return nullptr;

    std::shared_ptr<FrameBuffer> current = black.current();
    const auto tracks = open->tracks().snapshot();
    for (const auto& track : *tracks)
        current = track->render (*open, current, nullptr, renderSize);

    // The preview's item goes over everything: its target belongs to another project.
    if (const auto ui = appState.load().lock())
        if (const auto previewed = ui->previewedFX())
            current = previewed->renderMixed (current, nullptr, *open, renderSize);

    // The base can be null even after a successful start, when its allocation failed, so both
    // images are checked before the mix.
    if (black.current() == nullptr || current == nullptr)
        return nullptr;
    return open->mixer().mixBuffers (*open, black.current(), current, renderSize);
}

} // namespace qv
