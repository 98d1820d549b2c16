#include "render/renderer/ChainPreview.h"

#include "platform/coding/Json.h"
#include "project/Chain.h"
#include "project/Project.h"
#include "project/Track.h"
#include "render/chain/ISFRenderWrapper.h"
#include "render/chain/KeptSourcePayload.h"
#include "render/chain/VideoEffect.h"
#include "render/loop/RenderManager.h"
#include "render/renderer/ISFLiteRenderer.h"

namespace qv {

namespace {

// The still image under the preview. Image layers render in a later build; until then the item
// keeps the record that names the resource and draws nothing, so the background stays black.
std::shared_ptr<VideoEffect> backgroundImageItem()
{
    Json record = Json::object();
    record["resource_name"] = ChainPreview::backgroundImageResource;
    auto payload = std::make_shared<KeptSourcePayload> (RendererKind::image, std::move (record));
    return std::make_shared<VideoEffect> (ISFRenderWrapper::keptSource (std::move (payload)));
}

} // namespace

ChainPreview::ChainPreview()
    : previewProject (Project::make()),
      liteRenderer (std::make_shared<ISFLiteRenderer>()),
      backgroundChain (std::make_shared<Chain>())
{
    mainTrack = Track::make (Track::ChainList {}, true);

    backgroundChain->setVideoEffects ({ backgroundImageItem() });
    // A track over exactly this chain activates it, as appending it and selecting it would.
    backgroundTrack = Track::make (Track::ChainList { backgroundChain }, true);

    // The background is drawn first and the main track over it.
    previewProject->setTracks ({ backgroundTrack, mainTrack });
}

ChainPreview::~ChainPreview()
{
    // The loop must not go on drawing a project that is about to go.
    if (const auto manager = renderManager.lock())
        manager->unsubscribeOnRenderQueue (*liteRenderer);
}

void ChainPreview::attach (std::shared_ptr<RenderManager> manager)
{
    renderManager = manager;
    liteRenderer->setProject (previewProject);
    if (manager != nullptr)
        manager->subscribeOnRenderQueue (liteRenderer);
}

void ChainPreview::setPreset (std::shared_ptr<ChainPreset> newPreset)
{
    shownPreset = newPreset;
    if (newPreset != nullptr)
        mainTrack->applyChainPreset (*newPreset);
}

} // namespace qv
