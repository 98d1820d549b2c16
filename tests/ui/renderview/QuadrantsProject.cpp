/*
 * Builds the one-track project over the Quadrants shader, starts its renderer, and takes both down
 * again in a fixed order.
 */
#include "QuadrantsProject.h"

#include "render/renderer/RendererTestSupport.h"

#include "render/loop/RenderManager.h"
#include "render/renderer/ISFRenderer.h"

namespace qv::test {

struct QuadrantsProject::Parts
{
    // Declared first, so the small frame size is set before the project and renderer are made, and
    // goes after them.
    ScopedSharedRenderSize frameSize { smallSize (frameWidth, frameHeight) };
    ShaderLibrary shaders;
    std::shared_ptr<Project> project = Project::make();
    std::shared_ptr<TestAppState> appState = std::make_shared<TestAppState>();
    std::shared_ptr<RenderManager> manager = std::make_shared<RenderManager>();
    std::shared_ptr<ISFRenderer> renderer = std::make_shared<ISFRenderer>();
};

QuadrantsProject::QuadrantsProject()
    : parts (std::make_unique<Parts>())
{
    parts->project->setTracks ({ trackOf ({ parts->shaders.item ("Quadrants") }) });
    parts->renderer->start (parts->project, parts->appState, parts->manager);
}

QuadrantsProject::~QuadrantsProject()
{
    // The renderer stops before the tracks it draws are taken away; settle() then runs while all
    // parts still exist.
    parts->renderer->stop();
    parts->project->setTracks ({});
    settle();
}

const std::shared_ptr<Project>& QuadrantsProject::project() const { return parts->project; }
const std::shared_ptr<RenderManager>& QuadrantsProject::manager() const { return parts->manager; }
const std::shared_ptr<ISFRenderer>& QuadrantsProject::renderer() const { return parts->renderer; }

} // namespace qv::test
