#pragma once

#include "platform/coding/CodingPath.h"
#include "platform/coding/Json.h"
#include "render/chain/RendererKind.h"
#include "values/RenderSize.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace qv {

class FrameBuffer;
class ISFLayerTransform;
class RenderProject;
class TrackModulation;

// A media or generated source that a chain item shows: a movie, an image, a camera ... Each kind
// lives in the source libraries above the chain and reaches it through this interface; its JSON
// object is the payload of the item's renderer case. Settings belong to the main thread; render,
// resume and sleep run on the render thread. Held by std::shared_ptr.
class LayerSource
{
public:
    virtual ~LayerSource() = default;

    virtual RendererKind kind() const noexcept = 0;
    // The name the editors show for the item.
    virtual std::string name() const = 0;
    virtual std::size_t hashValue() const noexcept = 0;
    virtual bool sameIdentity (const LayerSource& other) const noexcept = 0;
    // The payload object stored under "_0"; main thread.
    virtual Json encode() const = 0;

    // The placement pass the source's frames go through; its parameters are the source's own.
    virtual std::shared_ptr<ISFLayerTransform> layerTransform() const = 0;

    // Render thread: this frame's picture after the layer transform, or none.
    virtual std::shared_ptr<FrameBuffer> render (const TrackModulation* track, const RenderProject& project,
                                                 const RenderSize& size) = 0;

    // The chain starts and stops its live sources (players, capture sessions); any thread.
    virtual void resume() {}
    virtual void sleep() {}
    // The item lets go of the source for good: playback stops. Main thread.
    virtual void clear() {}

    // Whether media the source has begun to open, or a picture it has asked its decoder for,
    // have not arrived yet (a tool that renders frames as fast as it can waits for them, so each
    // frame shows what the one before asked for); any thread.
    virtual bool isLoadingMedia() const { return false; }
};

// Reads a source kind's payload; throws DecodingError as the kind's own reading does.
using LayerSourceDecoder = std::function<std::shared_ptr<LayerSource> (const Json& payload, const CodingPath& path)>;

// Installs the reader of a source kind, done once at start-up before any project is read. Kinds
// without a reader are kept as their records and render nothing. Thread-safe.
void installLayerSourceDecoder (RendererKind kind, LayerSourceDecoder decoder);

// The installed reader of a kind, or an empty function. Thread-safe.
LayerSourceDecoder layerSourceDecoder (RendererKind kind);

} // namespace qv
