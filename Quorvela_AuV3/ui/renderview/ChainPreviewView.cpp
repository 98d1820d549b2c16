/*
 * Picks the preview's two render sizes and wires the preview into a lite render view.
 */
#include "ui/renderview/ChainPreviewView.h"

#include "render/renderer/ChainPreview.h"
#include "ui/renderview/RenderViewComponent.h"

#include <utility>

namespace qv {

LitePreviewSizes chainPreviewSizes()
{
    // The order follows the struct's fields: explore first, then home.
    return { RenderSize (RenderSize::Size::p960x540, RenderSize::AspectRatio::r5x4),
             RenderSize (RenderSize::Size::p960x540, RenderSize::AspectRatio::r1x1) };
}

std::unique_ptr<RenderViewComponent> makeChainPreviewView (ChainPreview& preview, std::shared_ptr<RenderManager> manager,
                                                           std::weak_ptr<NotificationCenter> notifications, bool isHome)
{
    // Attaching takes the manager first, because the call below moves it away and leaves this
    // pointer empty.
    preview.attach (manager);
    return makeLiteRenderView (preview.renderer(), preview.project(), std::move (manager), std::move (notifications),
                               isHome, chainPreviewSizes());
}

} // namespace qv
