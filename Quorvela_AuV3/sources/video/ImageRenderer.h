#pragma once

#include "platform/coding/JsonCoder.h"
#include "platform/coding/Uuid.h"
#include "platform/dispatch/Published.h"
#include "render/chain/LayerSource.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv {

class GPUBuffer;

// The source of an image layer: one still picture (PNG or JPEG, within the image decoder's pixel
// budget) read when its url is set, uploaded on the first frame after each load and placed by its
// layer transform every frame. The url and name belong to the main thread; the render thread
// takes the decoded picture through an atomic copy and alone holds the uploaded buffer. Held by
// std::shared_ptr.
class ImageRenderer final : public LayerSource
{
public:
    // Pixels of a decoded picture, the bottom row first as GL takes them.
    struct Picture
    {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> rgba;
    };

    // A layer over the file URL, read at once; none leaves it empty.
    explicit ImageRenderer (std::optional<std::string> url = std::nullopt);
    ~ImageRenderer() override;

    const Uuid& id() const noexcept { return identity; }

    //==============================================================================
    // Main thread.

    const Published<std::optional<std::string>>& url() const noexcept { return imageURL; }
    // Reads the picture at the url and names the layer after the file; none changes nothing. A
    // file that cannot be read as a picture leaves the layer without one (and says why).
    void setURL (std::optional<std::string> newURL);
    const Published<std::optional<std::string>>& displayName() const noexcept { return layerName; }
    void setName (std::optional<std::string> newName) { layerName = std::move (newName); }
    // Why the last url gave no picture; none when it did.
    const std::optional<std::string>& loadError() const noexcept { return failure; }
    bool hasImage() const noexcept { return image.load() != nullptr; }

    //==============================================================================
    // LayerSource.
    RendererKind kind() const noexcept override { return RendererKind::image; }
    std::string name() const override;
    std::size_t hashValue() const noexcept override;
    bool sameIdentity (const LayerSource& other) const noexcept override;
    Json encode() const override;
    std::shared_ptr<ISFLayerTransform> layerTransform() const override { return transform; }

    // Render thread: the picture (uploaded on the first frame after a load) through the layer
    // transform; none without a picture or a pool.
    std::shared_ptr<FrameBuffer> render (const TrackModulation* track, const RenderProject& project,
                                         const RenderSize& size) override;
    // Render thread: how many uploads the layer has made.
    int uploads() const noexcept { return uploadCount; }

private:
    friend struct JsonCoder<ImageRenderer>;

    void load();

    Uuid identity = Uuid::random();
    Published<std::optional<std::string>> imageURL;
    Published<std::optional<std::string>> layerName;
    std::optional<std::string> failure;
    std::shared_ptr<ISFLayerTransform> transform;
    std::atomic<std::shared_ptr<const Picture>> image;

    // Render side.
    std::shared_ptr<const Picture> uploadedImage;
    std::shared_ptr<GPUBuffer> buffer;
    int uploadCount = 0;
};

// {"url", "name", "layer_transform"}, each optional; a stored name replaces the file's (a missing
// or unreadable one clears it). A failed "url" or "layer_transform" prints "Image Layer Decode
// Error <error>" and throws typeMismatch "Wrong type ImageRenderer".
template <>
struct JsonCoder<ImageRenderer>
{
    static constexpr std::string_view mismatchDescription = "Wrong type ImageRenderer";
    static constexpr std::string_view consoleTag = "Image Layer Decode Error";

    static Json encode (const ImageRenderer& renderer);
    static void decodeInto (ImageRenderer& renderer, const Json& json, const CodingPath& path);
};

} // namespace qv
