/*
 * Connects the video and image sources to the project in two ways. At start-up it registers a
 * decoder for each renderer kind, which turns a JSON payload into a LayerSource; this has to
 * happen before chain items of those kinds are read. For a source picked by the person, it either
 * extends an existing playlist or builds a new video layer, and both routes finish in
 * Project::add.
 */
#include "sources/video/VideoSources.h"

#include "project/AddTarget.h"
#include "project/Project.h"
#include "render/chain/ISFRenderWrapper.h"
#include "render/chain/VideoEffect.h"

#include "sources/video/CameraRenderer.h"
#include "sources/video/GIFRenderer.h"
#include "sources/video/ImageRenderer.h"
#include "sources/video/SyphonRender.h"
#include "sources/video/VideoRenderer.h"
#include "sources/video/VideoSelectValue.h"

namespace qv {

void installVideoSources()
{
    // Each call builds a fresh renderer and fills it in place; if decodeInto throws, the
    // half-filled renderer is released and no source is returned. The cast gives the five lambdas
    // the same result type, shared_ptr<LayerSource>.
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

void addVideoSource (Project& project, const AddTarget& target, const ExternalVideoSource& source, const std::string& name)
{
    if (const auto* list = std::get_if<AddTarget::VideoSource> (&target.target))
    {
        // AddTarget can be built from a null list. Then no clip is added, but the project call
        // below still runs.
        if (list->source != nullptr)
            list->source->addSource (source);
        // The item only carries the preview's blend mode: nothing is inserted for this target.
        project.add (std::make_shared<VideoEffect> (ISFRenderWrapper::empty()), target, true, name);
        // Without this return the same source would also become a layer of its own.
        return;
    }
    auto layer = VideoRenderer::create (source, name);
    // The wrapper takes over the renderer, so layer is empty after this call.
    project.add (std::make_shared<VideoEffect> (ISFRenderWrapper::source (std::move (layer))), target, true, name);
}

} // namespace qv
