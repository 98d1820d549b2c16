#pragma once

#include "platform/coding/JsonCoder.h"
#include "platform/coding/Uuid.h"
#include "platform/dispatch/Published.h"
#include "render/chain/EffectType.h"
#include "render/chain/ISFRenderWrapper.h"
#include "render/wrapper/UserShaderFolders.h"
#include "values/RenderSize.h"
#include "values/TimeWrapper.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace qv {

class FrameBuffer;
class ISFMixer;
class ISFShaderResponse;
class ProjectModulation;
class RenderProject;
class TrackModulation;

// One item of an effect chain: a renderer that makes or transforms a frame, the mixer that lays
// the item's output over what lies below it, the clock of its shader and the editors' flags.
// The settings belong to the main thread; the render thread reads atomic copies of the renderer,
// the clock and the enable switch, and alone owns the item's last output. Held by std::shared_ptr.
class VideoEffect final : public std::enable_shared_from_this<VideoEffect>
{
public:
    // An empty layer item; the state reading a record starts from.
    VideoEffect();
    // A layer item around the renderer, with a mixer in mode max, black-out on.
    explicit VideoEffect (ISFRenderWrapper renderer);
    ~VideoEffect();

    VideoEffect (const VideoEffect&) = delete;
    VideoEffect& operator= (const VideoEffect&) = delete;

    // An item over an online shader whose files the writer (the user's shader folders unless
    // told otherwise) writes now, with a mixer in the first effect blend mode (mixBO); null when
    // the files cannot be written.
    static std::shared_ptr<VideoEffect> fromShader (const ISFShaderResponse& shader, bool isLayer,
                                                    const ShaderFileWriter& writer = UserShaderFolders::shared());

    //==============================================================================
    // Main thread.

    const Uuid& id() const noexcept { return identity; }
    void setId (Uuid newId) noexcept { identity = newId; }

    const Published<ISFRenderWrapper>& renderer() const noexcept { return rendererSetting; }
    // Stores the renderer (the next frame renders it) and re-derives hideParams.
    void setRenderer (ISFRenderWrapper newRenderer);
    // Stops a video source and leaves the item empty.
    void clearRenderer();

    ISFMixer& mixer() const noexcept { return *itemMixer; }

    const Published<bool>& isEnabled() const noexcept { return enabled; }
    // The render side follows one render-queue hop later, so a frame never sees half a change.
    void setEnabled (bool on);

    const Published<bool>& isFolded() const noexcept { return folded; }
    void setFolded (bool on) { folded = on; }

    const Published<TimeSource>& timeSource() const noexcept { return source; }
    const Published<TimeMultiplier>& timeMultiplier() const noexcept { return multiplier; }
    void setTimeSource (TimeSource newSource);
    void setTimeMultiplier (TimeMultiplier newMultiplier);

    EffectType renderType() const noexcept { return type; }
    // True exactly while the renderer is a 3-D scene, whose parameters the editors hide.
    bool hideParams() const noexcept { return hidesParameters; }

    // Feeds id, blend mode, dry/wet, renderer, enabled and folded; items are equal when these are.
    std::size_t hashValue() const noexcept;
    bool operator== (const VideoEffect& other) const noexcept;

    // The item's record as compact JSON text, for drag and drop and the clipboard.
    std::string transferText() const;
    // Reads a dropped or pasted item; throws DecodingError when the text is not one.
    static std::shared_ptr<VideoEffect> fromTransferText (std::string_view text);

    //==============================================================================
    // Render thread.

    // Renders the item over the input: the renderer's frame, by its kind, becomes the item's
    // output, which the mixer lays over the input. The input unchanged when the item is off or
    // its dry/wet is not above 0, or when there is no input or no output to mix. Texture
    // samplers that pick the chain's input read chainInput.
    std::shared_ptr<FrameBuffer> renderSource (std::shared_ptr<FrameBuffer> input,
                                               const std::shared_ptr<FrameBuffer>& chainInput,
                                               const TrackModulation* track, const RenderProject& project,
                                               const RenderSize& size);

    // The frame's update of the item's dry/wet and of those of the items nested inside it, which
    // mix their outputs with their own: without it a nested item read from a file keeps a
    // rendered dry/wet of 0 and hands its input on for ever. A loop, not a recursion, however
    // deep the nesting.
    void updateDryWets (const TrackModulation* track, const ProjectModulation* project) const;

    bool renderIsEnabled() const noexcept { return renderEnabled.load (std::memory_order_relaxed); }
    // The renderer as the render side sees it; any thread.
    std::shared_ptr<const ISFRenderWrapper> threadRenderer() const noexcept
    {
        return renderRenderer.load (std::memory_order_acquire);
    }
    // The item's last output; none before its first frame.
    const std::shared_ptr<FrameBuffer>& isfBuffer() const noexcept { return output; }

private:
    friend struct JsonCoder<VideoEffect>;

    void publishRenderer();
    void publishClock();

    Uuid identity = Uuid::random();
    Published<ISFRenderWrapper> rendererSetting;
    std::shared_ptr<ISFMixer> itemMixer;
    Published<bool> folded { false };
    Published<TimeSource> source { TimeSource::time };
    Published<TimeMultiplier> multiplier { TimeMultiplier::x4 };
    Published<bool> enabled { true };
    EffectType type = EffectType::layer;
    bool hidesParameters = false;

    // What the render thread reads.
    std::atomic<std::shared_ptr<const ISFRenderWrapper>> renderRenderer;
    std::atomic<TimeWrapper> renderClock { TimeWrapper { TimeSource::time, TimeMultiplier::x4 } };
    std::atomic<bool> renderEnabled { true };

    // Render side.
    std::shared_ptr<FrameBuffer> output;
};

// {"render_type", "is_enabled", "renderer", "mixer", "time_source", "time_multiplier",
// "is_folded", "id"}. "is_enabled" (a boolean or a bool value's record) and "renderer" are
// required, "render_type" must be "layer" or "effect" when present (absent: effect); the other
// keys fall back to their defaults when absent or unreadable. A failure prints "Video FX Error
// <error>" and throws typeMismatch "Wrong type for Video Effect"; a value that is no object fails
// as it is. Main thread.
template <>
struct JsonCoder<VideoEffect>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for Video Effect";
    static constexpr std::string_view consoleTag = "Video FX Error";

    static Json encode (const VideoEffect& item);
    // Fills a new, not yet shared item; on failure it keeps what it had.
    static void decodeInto (VideoEffect& item, const Json& json, const CodingPath& path);
};

} // namespace qv
