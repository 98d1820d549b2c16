#pragma once

#include "values/RenderSize.h"

#include <memory>

namespace qv {

class ISFLiteRenderer;
class NotificationCenter;
class Project;
class RenderManager;
class RenderViewComponent;

// The two render sizes a preview picks from: the one of the start screen (home) and the one of
// the explorer.
struct LitePreviewSizes
{
    RenderSize explore;
    RenderSize home;
};

// How far a preview's picture reaches beyond each edge of its view, in points.
inline constexpr float litePreviewOffset = 80.0f;

// A preview of a lite renderer's frames: a main view (no flip and split buttons) whose picture
// reaches litePreviewOffset beyond each edge, with no main renderer. Making it sets the
// renderer's size to the home size when isHome, else to the explore size; the renderer's owner
// puts the renderer on the render loop. Message thread.
std::unique_ptr<RenderViewComponent> makeLiteRenderView (std::shared_ptr<ISFLiteRenderer> renderer,
                                                         std::shared_ptr<Project> project,
                                                         std::shared_ptr<RenderManager> manager,
                                                         std::weak_ptr<NotificationCenter> notifications,
                                                         bool isHome, const LitePreviewSizes& sizes);

} // namespace qv
