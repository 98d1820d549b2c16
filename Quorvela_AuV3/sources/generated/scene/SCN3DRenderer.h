#pragma once

#include "platform/coding/JsonCoder.h"
#include "platform/coding/Uuid.h"
#include "platform/dispatch/Published.h"
#include "render/chain/LayerSource.h"

#include <glm/vec3.hpp>

#include <atomic>
#include <memory>
#include <vector>

namespace qv {

class FloatValue;
class SCN3DFile;
class SCN3DNode;
class SceneDrawer;

// The 3-D scene source of a chain item: model files, point clouds and omni lights placed in a
// world node that the source turns about its three axes, lit by an ambient light, seen by a
// perspective camera (60° vertical field, near 1, far 100) that looks down -z, drawn by our own GL
// scene renderer into a pooled buffer at the render size and placed by the layer transform.
// Published fields belong to the main thread; the item list, the debug drawing and the lighting
// reach the render side through render-queue blocks, so they change only between frames. Held by
// std::shared_ptr (use create, or read a record).
class SCN3DRenderer final : public LayerSource, public std::enable_shared_from_this<SCN3DRenderer>
{
public:
    // Debug drawing: wire frames (with skeletons and creases) and origins (bounding boxes, light
    // influences, constraints), as their option bits.
    static constexpr int wireFrameOptions = 64 | 128 | 256;
    static constexpr int originOptions = 2 | 4 | 512;

    // A new, empty scene, whose zoom starts at 0.15 once its set-up has run.
    static std::shared_ptr<SCN3DRenderer> create();
    // A scene read from its record: it keeps the record's zoom.
    static std::shared_ptr<SCN3DRenderer> decode (const Json& payload, const CodingPath& path);

    // Use create or decode.
    SCN3DRenderer();
    ~SCN3DRenderer() override;

    const Uuid& id() const noexcept { return identity; }

    FloatValue& zoom() const noexcept { return *zoomValue; }
    FloatValue& xPos() const noexcept { return *cameraX; }
    FloatValue& yPos() const noexcept { return *cameraY; }
    FloatValue& rotX() const noexcept { return *turnX; }
    FloatValue& rotY() const noexcept { return *turnY; }
    FloatValue& rotZ() const noexcept { return *turnZ; }
    FloatValue& light() const noexcept { return *ambientLight; }

    //==============================================================================
    // Main thread.

    const Published<float>& z() const noexcept { return startZoom; }
    // Stores the start zoom and hands it to zoom as a control would, on the main queue's next turn.
    void setZ (float newZoom);
    const Published<bool>& autoLight() const noexcept { return automaticLight; }
    // Stores it and waits for the render side to take it.
    void setAutoLight (bool on);
    const Published<bool>& wireFrames() const noexcept { return wireFrameDrawing; }
    void setWireFrames (bool on);
    const Published<bool>& showOrigins() const noexcept { return originDrawing; }
    void setShowOrigins (bool on);
    // The debug option bits the two flags stand for (0, 448, 518 or 966).
    int debugOptions() const noexcept;

    const Published<std::vector<std::shared_ptr<SCN3DNode>>>& renderItems() const noexcept { return items; }
    // Replaces the list and reloads the render side's copy.
    void setRenderItems (std::vector<std::shared_ptr<SCN3DNode>> newItems);
    // Hands the current list to the render side, which takes it before its next frame.
    void reloadRenderItems();

    //==============================================================================
    // LayerSource.
    RendererKind kind() const noexcept override { return RendererKind::scn3d; }
    std::string name() const override { return "3D System"; }
    std::size_t hashValue() const noexcept override;
    bool sameIdentity (const LayerSource& other) const noexcept override;
    Json encode() const override;
    std::shared_ptr<ISFLayerTransform> layerTransform() const override { return transform; }
    // Render thread: the scene drawn at the size through the layer transform; none before the
    // set-up has run, without a pool, or when the scene renderer cannot draw.
    std::shared_ptr<FrameBuffer> render (const TrackModulation* track, const RenderProject& project,
                                         const RenderSize& size) override;
    // Whether a model file of the scene is still being read.
    bool isLoadingMedia() const override;

    //==============================================================================
    // Render queue.

    bool isSetUp() const noexcept { return ready; }
    const glm::vec3& cameraPosition() const noexcept { return camera; }
    const std::vector<std::shared_ptr<SCN3DNode>>& threadItems() const noexcept { return renderList; }
    int threadDebugOptions() const noexcept { return renderDebug; }
    bool threadAutoLight() const noexcept { return renderAutoLight; }

private:
    friend struct JsonCoder<SCN3DRenderer>;

    // Posts the render side's set-up; a new scene then also starts its zoom at 0.15.
    void setUpRenderer (bool isNew);
    void updateScene (const TrackModulation* track, const RenderProject& project);

    Uuid identity = Uuid::random();
    std::shared_ptr<FloatValue> zoomValue, cameraX, cameraY, turnX, turnY, turnZ, ambientLight;
    Published<float> startZoom { 0.5f };
    Published<bool> originDrawing { false };
    Published<bool> wireFrameDrawing { false };
    Published<bool> automaticLight { true };
    Published<std::vector<std::shared_ptr<SCN3DNode>>> items;
    // The model files of the list, for any thread to ask whether they are still being read.
    std::atomic<std::shared_ptr<const std::vector<std::shared_ptr<SCN3DFile>>>> files;
    std::shared_ptr<ISFLayerTransform> transform;

    // Render side.
    bool ready = false;
    std::vector<std::shared_ptr<SCN3DNode>> renderList;
    int renderDebug = 0;
    bool renderAutoLight = true;
    glm::vec3 camera { 0.0f };
    float worldTurns[3] { 0.5f, 0.5f, 0.5f };
    std::unique_ptr<SceneDrawer> drawer;
};

// {"render_items", "auto_light", "rot_x", "rot_y", "rot_z", "x_pos", "y_pos", "zoom", "light",
// "layer_transform"}. Absent items are none, absent "auto_light" is on, absent "light" is 0;
// unreadable turns, camera values or zoom fall back to 0.5 silently; "layer_transform" is read
// when present. A bad item list, "auto_light" or "light" prints "SCN3DRenderer Decode Error
// <error>" and throws typeMismatch "Wrong type for SCN3DRenderer". Main thread.
template <>
struct JsonCoder<SCN3DRenderer>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for SCN3DRenderer";
    static constexpr std::string_view consoleTag = "SCN3DRenderer Decode Error";

    static Json encode (const SCN3DRenderer& scene);
    static void decodeInto (SCN3DRenderer& scene, const Json& json, const CodingPath& path);
};

} // namespace qv
