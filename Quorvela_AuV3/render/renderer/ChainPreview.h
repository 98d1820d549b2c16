#pragma once

#include "platform/dispatch/Published.h"

#include <memory>

namespace qv {

class Chain;
class ChainPreset;
class ISFLiteRenderer;
class Project;
class RenderManager;
class Track;

// Shows a chain preset in the chain browser and explorer: a small project of its own, never
// saved, with a background track (a still image) under a main track that receives the preset,
// and a lite renderer that draws that project every frame once attached to a render loop. One per
// plug-in instance, made with the app-wide state. Main thread; the renderer reads the project on
// the render queue.
class ChainPreview final
{
public:
    // The image resource the background shows.
    static constexpr const char* backgroundImageResource = "FlowerImage";

    // Builds the project: the background track over the image chain, then the main track. The
    // tracks' activation waits for the render queue, so never make one from inside it.
    ChainPreview();
    ~ChainPreview();

    ChainPreview (const ChainPreview&) = delete;
    ChainPreview& operator= (const ChainPreview&) = delete;

    // Hands the project to the renderer and subscribes the renderer to the manager's loop; a
    // second attach is harmless, the loop keeps one entry per subscriber.
    void attach (std::shared_ptr<RenderManager> manager);

    // Stores the preset; a preset is applied to the main track (its chains become a copy of the
    // preset's chain), none leaves the main track as it is.
    void setPreset (std::shared_ptr<ChainPreset> newPreset);

    const Published<std::shared_ptr<ChainPreset>>& preset() const noexcept { return shownPreset; }

    // The explorer's selection in its lists of project chains, saved chains and shared chains,
    // and which list it shows.
    Published<std::shared_ptr<ChainPreset>> selectedProjectLocal;
    Published<std::shared_ptr<ChainPreset>> selectedLocal;
    Published<std::shared_ptr<ChainPreset>> selectedRemote;
    Published<bool> viewingLocal { false };
    Published<bool> viewingLocalProjects { false };

    const std::shared_ptr<Project>& project() const noexcept { return previewProject; }
    const std::shared_ptr<ISFLiteRenderer>& renderer() const noexcept { return liteRenderer; }
    const std::shared_ptr<Chain>& bgChain() const noexcept { return backgroundChain; }
    const std::shared_ptr<Track>& trackMain() const noexcept { return mainTrack; }
    const std::shared_ptr<Track>& trackBg() const noexcept { return backgroundTrack; }

private:
    Published<std::shared_ptr<ChainPreset>> shownPreset;
    std::shared_ptr<Project> previewProject;
    std::weak_ptr<RenderManager> renderManager;
    std::shared_ptr<ISFLiteRenderer> liteRenderer;
    std::shared_ptr<Chain> backgroundChain;
    std::shared_ptr<Track> mainTrack;
    std::shared_ptr<Track> backgroundTrack;
};

} // namespace qv
