#pragma once

#include "platform/coding/Uuid.h"
#include "values/RenderSize.h"

#include <memory>
#include <optional>
#include <variant>

namespace qv {

class Chain;
class FrameBuffer;
class LayerSource;
class Project;
class Track;
class VideoEffect;

// The item a browser shows before it is added: a GIF, a video or an image source, an effect, a
// whole track or a chain, drawn in the track or chain it targets, or over the whole output
// without a target. Made on the main thread and then read by the render thread only; it is never
// changed after it is made. Held by std::shared_ptr.
class PreviewedEffect final
{
public:
    // A GIF, video or image source shown as it is, before it becomes a layer.
    struct Source
    {
        std::shared_ptr<LayerSource> layer;
        bool operator== (const Source&) const = default;
    };
    using Wrapper = std::variant<Source, std::shared_ptr<VideoEffect>, std::shared_ptr<Track>, std::shared_ptr<Chain>>;

    PreviewedEffect (std::optional<Uuid> targetId, Wrapper wrapper);

    const std::optional<Uuid>& targetId() const noexcept { return target; }
    const Wrapper& wrapper() const noexcept { return item; }

    //==============================================================================
    // Render thread.

    // The preview's own frame: a source's picture, an effect applied to the input, a track or
    // chain rendered over it (their values advanced first). Either track may be null.
    std::shared_ptr<FrameBuffer> render (const std::shared_ptr<FrameBuffer>& input, const Track* track,
                                         const Project& project, const RenderSize& size) const;

    // render() laid over the input by the project's preview mixer; the rendered frame alone
    // when there is no input.
    std::shared_ptr<FrameBuffer> renderMixed (const std::shared_ptr<FrameBuffer>& input, const Track* track,
                                              const Project& project, const RenderSize& size) const;

    //==============================================================================
    // Main thread.

    // Releases what the preview holds: a video's player stops (a GIF or an image holds nothing to
    // stop); the item, or the active chain of a track, or the chain, becomes empty.
    void clear() const;

private:
    std::optional<Uuid> target;
    Wrapper item;
};

} // namespace qv
