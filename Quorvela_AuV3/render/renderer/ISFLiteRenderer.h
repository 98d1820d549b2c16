#pragma once

#include "platform/coding/Uuid.h"
#include "render/loop/RenderSubscriber.h"
#include "render/renderer/BlackBase.h"
#include "render/renderer/ProjectClockDriver.h"
#include "values/RenderSize.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace qv {

class BeatSource;
class FrameBuffer;
class Project;
class ProjectAppState;

// The renderer of a small project of its own (a chain preview, the chain explorer) at a size of
// its own, for the preview views. It composes like the main renderer, but hands nothing to a
// frame output and draws the previewed item over its whole composite whatever that item targets.
// The references and the size are set on the main thread and read on the render queue; the
// frames belong to the render queue. Held by std::shared_ptr.
class ISFLiteRenderer final : public RenderSubscriber
{
public:
    // 960 x 540 at 1:1, the size the preview views start from.
    static RenderSize initialSize() noexcept { return RenderSize (RenderSize::Size::p960x540, RenderSize::AspectRatio::r1x1); }

    ISFLiteRenderer();
    ~ISFLiteRenderer() override;

    ISFLiteRenderer (const ISFLiteRenderer&) = delete;
    ISFLiteRenderer& operator= (const ISFLiteRenderer&) = delete;

    //==============================================================================
    // Main thread (the owner subscribes the renderer to a render manager itself).

    // Held weakly; without a project nothing is rendered.
    void setProject (std::shared_ptr<Project> newProject) { project.store (newProject); }
    // Held weakly; set only where the previewed item is to be drawn.
    void setAppState (std::shared_ptr<ProjectAppState> newAppState) { appState.store (newAppState); }
    // Null returns to the free-running 120 BPM beat.
    void setBeatSource (std::shared_ptr<const BeatSource> source);

    // The size the tracks and the master mix work at; the next frame takes a new one.
    RenderSize size() const;
    void setSize (const RenderSize& newSize);

    //==============================================================================
    // Render queue.

    Uuid id() const override { return identity; }

    // The master values of the project, then latestTexture becomes renderFrame at the size.
    void render() override;

    // One frame at the size: the clock, the tracks over the black base, the previewed item over
    // everything, the master mix. None when the project is gone, its kit has no pool, or a step
    // gives nothing.
    std::shared_ptr<FrameBuffer> renderFrame (const RenderSize& renderSize);

    const std::shared_ptr<FrameBuffer>& latestTexture() const noexcept { return latest; }
    const std::shared_ptr<FrameBuffer>& blackTexture() const noexcept { return black.current(); }

private:
    const Uuid identity = Uuid::random();
    std::atomic<std::weak_ptr<Project>> project;
    std::atomic<std::weak_ptr<ProjectAppState>> appState;
    ProjectClockDriver clockDriver;

    // Written on the main thread, read once per frame on the render queue.
    mutable std::mutex sizeMutex;
    RenderSize renderSizeSetting = initialSize();

    // Render queue.
    BlackBase black;
    std::shared_ptr<FrameBuffer> latest;
};

} // namespace qv
