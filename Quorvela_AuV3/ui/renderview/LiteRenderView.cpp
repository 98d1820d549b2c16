/*
 * Sizes a lite renderer for the screen it appears on, then packs it with its project, manager and
 * notifications into a render view.
 */
#include "ui/renderview/LiteRenderView.h"

#include "render/renderer/ISFLiteRenderer.h"
#include "ui/renderview/RenderViewComponent.h"

#include <utility>

namespace qv {

std::unique_ptr<RenderViewComponent> makeLiteRenderView (std::shared_ptr<ISFLiteRenderer> renderer,
                                                         std::shared_ptr<Project> project,
                                                         std::shared_ptr<RenderManager> manager,
                                                         std::weak_ptr<NotificationCenter> notifications,
                                                         bool isHome, const LitePreviewSizes& sizes)
{
    // A null renderer is skipped and the view is still made. The size must be set before the
    // pointer is moved into the sources below.
    if (renderer != nullptr)
        renderer->setSize (isHome ? sizes.home : sizes.explore);

    RenderViewComponent::Sources sources;
    sources.project = std::move (project);
    sources.manager = std::move (manager);
    sources.liteRenderer = std::move (renderer);
    sources.notifications = std::move (notifications);
    return std::make_unique<RenderViewComponent> (std::move (sources), true, litePreviewOffset);
}

} // namespace qv
