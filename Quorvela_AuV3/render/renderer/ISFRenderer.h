#pragma once

#include "platform/coding/Uuid.h"
#include "render/loop/RenderSubscriber.h"
#include "render/renderer/BlackBase.h"
#include "render/renderer/ProjectClockDriver.h"

#include <atomic>
#include <memory>

namespace qv {

class BeatSource;
class FrameBuffer;
class FrameOutput;
class Project;
class ProjectAppState;
class RenderManager;

// The main renderer: once per tick of the render loop it advances the open project's values and
// clock, composes every track over a black base frame, draws the item the browser previews,
// hands the composite to the frame output and mixes it through the project's master mixer into
// the latest frame. One per plug-in instance. The references are set on the main thread and read
// on the render queue; the frames belong to the render queue. Held by std::shared_ptr.
class ISFRenderer final : public RenderSubscriber, public std::enable_shared_from_this<ISFRenderer>
{
public:
    ISFRenderer();
    ~ISFRenderer() override;

    ISFRenderer (const ISFRenderer&) = delete;
    ISFRenderer& operator= (const ISFRenderer&) = delete;

    //==============================================================================
    // Main thread.

    // Holds the project and the UI state weakly, then subscribes the analyser (when given) and
    // itself to the manager's loop, in that order: within a tick the analyser runs first, so each
    // frame uses the band levels of the audio that arrived before it. The subscriptions wait for
    // the render queue.
    void start (std::shared_ptr<Project> project, std::shared_ptr<ProjectAppState> appState,
                std::shared_ptr<RenderManager> manager, std::shared_ptr<RenderSubscriber> analyser = nullptr);
    // While the manager of the last start still exists: unsubscribes the renderer and the
    // analyser from it and lets go of the project and the UI state. Nothing once the manager is gone.
    void stop();

    // The references alone, without subscribing: for whoever drives render itself.
    void attach (std::shared_ptr<Project> project, std::shared_ptr<ProjectAppState> appState);

    // Where the beat comes from; null returns to the free-running 120 BPM beat, which stands in
    // while no session clock exists.
    void setBeatSource (std::shared_ptr<const BeatSource> source);
    std::shared_ptr<const BeatSource> beatSource() const { return clockDriver.source(); }
    // Receives the composite before the master mix; null for none, and then no frame is
    // allocated for it.
    void setFrameOutput (std::shared_ptr<FrameOutput> output);

    //==============================================================================
    // Render queue.

    Uuid id() const override { return identity; }

    // updateMasterValues for the project, then latestTexture becomes renderFrame's result.
    void render() override;

    // The master dry/wet (the master fader), then every track's values, in list order. Nothing
    // for a null project. The lite renderer runs the same step for its own project.
    static void updateMasterValues (Project* project);

    // One finished frame: the clock, the tracks over the black base at the shared render size,
    // the untargeted preview, the frame output, the master mix. None when the project is gone,
    // its kit has no pool, or a step gives nothing.
    std::shared_ptr<FrameBuffer> renderFrame();

    // The result of the last render; none before the first and after a frame that gave none.
    const std::shared_ptr<FrameBuffer>& latestTexture() const noexcept { return latest; }
    // The base frame once the first frame made it; it keeps the size it was made with.
    const std::shared_ptr<FrameBuffer>& blackTexture() const noexcept { return black.current(); }

private:
    void publishComposite (const Project& project, const std::shared_ptr<FrameBuffer>& composite);

    const Uuid identity = Uuid::random();
    std::atomic<std::weak_ptr<Project>> project;
    std::atomic<std::weak_ptr<ProjectAppState>> appState;
    std::atomic<std::shared_ptr<FrameOutput>> frameOutput;
    ProjectClockDriver clockDriver;

    // Main thread.
    std::weak_ptr<RenderManager> manager;
    std::weak_ptr<RenderSubscriber> subscribedAnalyser;

    // Render queue.
    BlackBase black;
    std::shared_ptr<FrameBuffer> latest;
    bool outputFailureReported = false;
};

} // namespace qv
