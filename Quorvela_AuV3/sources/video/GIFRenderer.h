#pragma once

#include "platform/coding/JsonCoder.h"
#include "platform/coding/Uuid.h"
#include "platform/dispatch/Published.h"
#include "render/chain/LayerSource.h"
#include "sources/video/ExternalVideoSource.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv {

class FloatValue;
class GPUBuffer;

// The source of a GIF layer: an animated GIF from the GIF search service (downloaded over https
// on its first frame) or from a local file, decoded whole, away from the render thread, into
// composited frames. Each rendered frame advances the position by the speed value, or sets it
// from the time value as a fraction of the GIF, uploads the frame there when it changed and
// places it with the layer transform. Settings belong to the main thread; the decoded frames
// reach the render thread through an atomic copy. Held by std::shared_ptr.
class GIFRenderer final : public LayerSource, public std::enable_shared_from_this<GIFRenderer>
{
public:
    struct Frames
    {
        int width = 0;
        int height = 0;
        // Each frame's RGBA pixels, the bottom row first.
        std::vector<std::vector<std::uint8_t>> pictures;
    };

    // Use create.
    GIFRenderer();
    ~GIFRenderer() override;

    // A layer that, while it shows frames, also refreshes the rendered value of mix each frame as
    // long as the value's owner keeps it (the layer does not).
    static std::shared_ptr<GIFRenderer> create (std::weak_ptr<FloatValue> mix = {});

    //==============================================================================
    // Main thread.

    const Published<std::optional<Gif>>& gif() const noexcept { return record; }
    // A search result, downloaded on the next frame.
    void setGif (std::optional<Gif> newGif);
    // A local GIF file, kept with the layer so it loads again when the project is opened; read
    // and decoded in the background.
    void loadGif (const std::string& fileURL);
    const std::optional<std::string>& fileURL() const noexcept { return localURL; }

    FloatValue& speed() const noexcept { return *speedValue; }
    FloatValue& time() const noexcept { return *timeValue; }
    const Published<bool>& timeActive() const noexcept { return usesTime; }
    void setTimeActive (bool on);

    // Any thread: the frames are decoded; why they could not be, when they could not.
    bool loadedGif() const noexcept { return frames.load() != nullptr; }
    std::optional<std::string> loadError() const;

    //==============================================================================
    // LayerSource.
    RendererKind kind() const noexcept override { return RendererKind::gif; }
    std::string name() const override { return "GIF"; }
    std::size_t hashValue() const noexcept override;
    bool sameIdentity (const LayerSource& other) const noexcept override;
    Json encode() const override;
    std::shared_ptr<ISFLayerTransform> layerTransform() const override { return transform; }

    // Render thread: starts the download or read on the first frame, then the frame of this
    // tick's position through the layer transform; none until the frames are decoded.
    std::shared_ptr<FrameBuffer> render (const TrackModulation* track, const RenderProject& project,
                                         const RenderSize& size) override;
    // Any thread: the GIF is being fetched or decoded.
    bool isLoadingMedia() const override;

    // Render thread: the play position in frames, and the frame last uploaded (-1 before one).
    float gifFrame() const noexcept { return position; }
    int lastRenderedFrame() const noexcept { return shownFrame; }

    // The https address of the record's GIF rendition; none for any other address.
    static std::optional<std::string> downloadURL (const Gif& gif);

private:
    friend struct JsonCoder<GIFRenderer>;

    void startLoading();
    void decode (std::vector<std::uint8_t> bytes);
    void fail (std::string reason);

    Uuid identity = Uuid::random();
    // Set at creation only; read (locked) on the render thread.
    std::weak_ptr<FloatValue> mix;
    Published<std::optional<Gif>> record;
    std::optional<std::string> localURL;
    std::shared_ptr<FloatValue> speedValue;
    std::shared_ptr<FloatValue> timeValue;
    Published<bool> usesTime { false };
    std::shared_ptr<ISFLayerTransform> transform;

    // What the loading job reads, set on the main thread before the render side starts it.
    std::atomic<std::shared_ptr<const std::string>> source;
    std::atomic<bool> startedDownload { false };
    std::atomic<bool> loading { false };
    std::atomic<bool> renderTimeActive { false };
    std::atomic<std::shared_ptr<const Frames>> frames;
    std::atomic<std::shared_ptr<const std::string>> failure;

    // Render side.
    float position = 0.0f;
    int shownFrame = -1;
    std::shared_ptr<const Frames> shownFrames;
    std::shared_ptr<GPUBuffer> lastBuffer;
};

// {"gif" (the record or null), "speed", "time", "time_active", "layer_transform"} and, for a
// local GIF, "file_url"; every key optional. Frames are never stored: a read layer loads anew. A
// failure prints "Errror <error>" and throws typeMismatch "Wrong type for gif".
template <>
struct JsonCoder<GIFRenderer>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for gif";
    static constexpr std::string_view consoleTag = "Errror";

    static Json encode (const GIFRenderer& renderer);
    static void decodeInto (GIFRenderer& renderer, const Json& json, const CodingPath& path);
};

} // namespace qv
