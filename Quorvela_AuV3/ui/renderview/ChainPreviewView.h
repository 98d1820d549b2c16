#pragma once

#include "ui/renderview/LiteRenderView.h"

#include <memory>

namespace qv {

class ChainPreview;
class NotificationCenter;
class RenderManager;
class RenderViewComponent;

// The sizes the chain preview renders at: 960 x 540 in 5:4 in the explorer, in 1:1 on the start
// screen. The explorer and the start screen share the one preview, so the view made last sets it.
LitePreviewSizes chainPreviewSizes();

// The live picture of the chain preview: a lite view of the preview's renderer over its own
// project, at the home or the explore size. Making it attaches the preview to the render loop
// (again is harmless), so the preview renders from then on. Message thread.
std::unique_ptr<RenderViewComponent> makeChainPreviewView (ChainPreview& preview, std::shared_ptr<RenderManager> manager,
                                                           std::weak_ptr<NotificationCenter> notifications, bool isHome);

} // namespace qv
