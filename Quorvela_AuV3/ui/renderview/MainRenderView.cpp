/*
 * Packs the main renderer and its companions into the sources of a render view and makes the view.
 */
#include "ui/renderview/MainRenderView.h"

#include "ui/renderview/RenderViewComponent.h"

#include <utility>

namespace qv {

std::unique_ptr<RenderViewComponent> makeMainRenderView (std::shared_ptr<Project> project,
                                                         std::shared_ptr<RenderManager> manager,
                                                         std::shared_ptr<ISFRenderer> renderer,
                                                         std::weak_ptr<NotificationCenter> notifications, bool isMain)
{
    // The lite renderer is left at its default, as this view draws from the main one.
    RenderViewComponent::Sources sources;
    sources.project = std::move (project);
    sources.manager = std::move (manager);
    sources.renderer = std::move (renderer);
    sources.notifications = std::move (notifications);
    // No offset is passed, so the constructor's default applies.
    return std::make_unique<RenderViewComponent> (std::move (sources), isMain);
}

} // namespace qv
