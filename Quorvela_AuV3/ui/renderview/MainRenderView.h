#pragma once

#include <memory>

namespace qv {

class ISFRenderer;
class NotificationCenter;
class Project;
class RenderManager;
class RenderViewComponent;

// A render view of the main renderer's frames: the plug-in window's own picture (isMain) or an
// external screen's (not main, with the flip and split buttons). It has no lite renderer to fall
// back on: while the main renderer has no frame the view keeps showing the last one it drew.
// Message thread.
std::unique_ptr<RenderViewComponent> makeMainRenderView (std::shared_ptr<Project> project,
                                                         std::shared_ptr<RenderManager> manager,
                                                         std::shared_ptr<ISFRenderer> renderer,
                                                         std::weak_ptr<NotificationCenter> notifications, bool isMain);

} // namespace qv
