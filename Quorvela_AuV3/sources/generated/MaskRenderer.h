#pragma once

#include "platform/coding/JsonCoder.h"
#include "platform/coding/Uuid.h"
#include "platform/dispatch/Published.h"
#include "render/mix/MixerMask.h"
#include "sources/generated/DrawShape.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace qv {

class GPUBuffer;
class ISFLayerTransform;
class ISFSceneWrapper;
class TrackModulation;

// A mask a mixer applies to its upper frame: shapes drawn by hand, filled into a mask picture
// (white shapes on black, or black on white when inverted) on the main thread, uploaded once on
// the render thread, placed by the mask's layer transform and handed to the "Mask" shader, which
// keeps the frame where the picture is white. The shapes, the inversion and the size belong to the
// main thread; each picture reaches the render thread whole, as one immutable object. Held by
// std::shared_ptr (use create).
class MaskRenderer final : public MixerMask, public std::enable_shared_from_this<MaskRenderer>
{
public:
    // Raw points one mask may hold, over all its shapes, so a file cannot make it draw without end.
    static constexpr std::size_t maxPoints = 262144;

    static std::shared_ptr<MaskRenderer> create();

    // Use create; public for reading records (std::make_shared, then decodeInto).
    MaskRenderer();
    ~MaskRenderer() override;

    MaskRenderer (const MaskRenderer&) = delete;
    MaskRenderer& operator= (const MaskRenderer&) = delete;

    const Uuid& id() const noexcept { return identity; }
    bool operator== (const MaskRenderer& other) const noexcept { return identity == other.identity; }

    //==============================================================================
    // Main thread.

    // The size of the mask picture and of the shapes' coordinate space, in pixels.
    const PaintPoint& originalSize() const noexcept { return size; }
    void setOriginalSize (PaintPoint newSize) { size = newSize; }

    const Published<bool>& inverted() const noexcept { return invertedSetting; }
    // Each assignment of the shapes or the inversion publishes and queues one redraw.
    void setInverted (bool on);

    const Published<std::vector<DrawShape>>& shapes() const noexcept { return shapeList; }
    void setShapes (std::vector<DrawShape> newShapes);

    // Appends the shape, then rebuilds its path (two assignments, two redraws).
    void addShape (DrawShape shape);

    // Redraws the mask picture from the shapes, the inversion and the size; without a painter or
    // with no room it keeps the last picture.
    void renderMaskImage();

    const std::shared_ptr<ISFLayerTransform>& layerTransform() const noexcept { return transform; }
    const std::shared_ptr<ISFSceneWrapper>& maskShader() const noexcept { return shader; }

    Json encode() const override;

    //==============================================================================
    // Render thread.

    // The upper frame cut by the mask at the mix's size: the frame itself while there is no
    // picture or no shape, none while the "Mask" shader cannot be loaded.
    std::shared_ptr<FrameBuffer> render (std::shared_ptr<FrameBuffer> upper, const RenderProject& project, int width,
                                         int height) override;

    // Whether the newest picture is the one bound to the shader.
    bool didSetBuffer() const noexcept;

    // The decoder the mixers read their "mask" records with.
    static std::shared_ptr<MixerMask> decodeMixerMask (const Json& record, const CodingPath& path);

private:
    friend struct JsonCoder<MaskRenderer>;

    // A finished mask picture: straight RGBA, rows from the bottom, as GPU buffers take them.
    struct Picture
    {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> bottomUpRGBA;
    };

    void queueRedraw();

    Uuid identity = Uuid::random();
    PaintPoint size;
    Published<bool> invertedSetting { false };
    Published<std::vector<DrawShape>> shapeList;
    std::shared_ptr<ISFLayerTransform> transform;
    std::shared_ptr<ISFSceneWrapper> shader;

    // The hand-over to the render thread.
    std::atomic<std::shared_ptr<const Picture>> picture;
    std::atomic<bool> hasShapes { false };

    // Render side.
    std::shared_ptr<const Picture> boundPicture;
};

// {"original_size": [w, h], "shapes": [shape...], "inverted": bool, "layer_transform": {...}};
// "inverted" is optional (false), the others required; other keys are ignored. A failure prints
// "Mask Renderer Layer Decode Error <error>" and throws typeMismatch "Wrong type for Mask". Main
// thread.
template <>
struct JsonCoder<MaskRenderer>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for Mask";
    static constexpr std::string_view consoleTag = "Mask Renderer Layer Decode Error";

    static Json encode (const MaskRenderer& mask);
    static void decodeInto (MaskRenderer& mask, const Json& json, const CodingPath& path);
};

} // namespace qv
