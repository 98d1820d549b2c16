#include "sources/video/VideoSources.h"

#include "sources/video/CameraRenderer.h"
#include "sources/video/GIFRenderer.h"
#include "sources/video/ImageRenderer.h"
#include "sources/video/SyphonRender.h"
#include "sources/video/VideoRenderer.h"

namespace qv {

void installVideoSources()
{
    installLayerSourceDecoder (RendererKind::externalVideo, [] (const Json& payload, const CodingPath& path) {
        auto renderer = std::make_shared<VideoRenderer>();
        JsonCoder<VideoRenderer>::decodeInto (*renderer, payload, path);
        return std::static_pointer_cast<LayerSource> (renderer);
    });
    installLayerSourceDecoder (RendererKind::gif, [] (const Json& payload, const CodingPath& path) {
        auto renderer = GIFRenderer::create();
        JsonCoder<GIFRenderer>::decodeInto (*renderer, payload, path);
        return std::static_pointer_cast<LayerSource> (renderer);
    });
    installLayerSourceDecoder (RendererKind::syphon, [] (const Json& payload, const CodingPath& path) {
        auto renderer = std::make_shared<SyphonRender>();
        JsonCoder<SyphonRender>::decodeInto (*renderer, payload, path);
        return std::static_pointer_cast<LayerSource> (renderer);
    });
    installLayerSourceDecoder (RendererKind::camera, [] (const Json& payload, const CodingPath& path) {
        auto renderer = std::make_shared<CameraRenderer>();
        JsonCoder<CameraRenderer>::decodeInto (*renderer, payload, path);
        return std::static_pointer_cast<LayerSource> (renderer);
    });
    installLayerSourceDecoder (RendererKind::image, [] (const Json& payload, const CodingPath& path) {
        auto renderer = std::make_shared<ImageRenderer>();
        JsonCoder<ImageRenderer>::decodeInto (*renderer, payload, path);
        return std::static_pointer_cast<LayerSource> (renderer);
    });
}

} // namespace qv
