/*
 * Registers the decoder for scn3d layers, handing each decoded SCN3DRenderer on as a plain
 * LayerSource.
 */
#include "sources/generated/scene/SceneSources.h"

#include "sources/generated/scene/SCN3DRenderer.h"

namespace qv {

void installSceneSources()
{
    installLayerSourceDecoder (RendererKind::scn3d, [] (const Json& payload, const CodingPath& path) {
        return std::static_pointer_cast<LayerSource> (SCN3DRenderer::decode (payload, path));
    });
}

} // namespace qv
