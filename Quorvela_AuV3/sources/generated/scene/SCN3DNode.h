#pragma once

#include "platform/coding/JsonCoder.h"
#include "platform/coding/Uuid.h"
#include "platform/dispatch/Published.h"
#include "sources/generated/scene/SceneItems.h"

#include <glm/mat4x4.hpp>

#include <memory>
#include <optional>

namespace qv {

class FloatValue;
class ProjectModulation;
class TrackModulation;
class SCN3DNode;

template <>
struct JsonCoder<std::shared_ptr<SCN3DNode>>;

// Places one item of a 3-D scene: position, pivot, rotation (in turns, applied z first, then y,
// then x) and scale, as modulatable values, with a lock that makes one scale serve all axes.
// Values and the published lock belong to the main thread; the placement matrices and the lock's
// render-side copy are written only on the render queue. Held by std::shared_ptr.
class SCN3DNode final : public std::enable_shared_from_this<SCN3DNode>
{
public:
    explicit SCN3DNode (SCN3DItem item);

    SCN3DNode (const SCN3DNode&) = delete;
    SCN3DNode& operator= (const SCN3DNode&) = delete;

    const Uuid& id() const noexcept { return identity; }
    const SCN3DItem& renderItem() const noexcept { return item; }
    // False for a light, which is only positioned.
    bool canTransform() const noexcept { return transformable; }

    FloatValue& x() const noexcept { return *positionX; }
    FloatValue& y() const noexcept { return *positionY; }
    FloatValue& z() const noexcept { return *positionZ; }
    FloatValue& originX() const noexcept { return *pivotX; }
    FloatValue& originY() const noexcept { return *pivotY; }
    FloatValue& originZ() const noexcept { return *pivotZ; }
    FloatValue& rotX() const noexcept { return *turnX; }
    FloatValue& rotY() const noexcept { return *turnY; }
    FloatValue& rotZ() const noexcept { return *turnZ; }
    FloatValue& scaleX() const noexcept { return *sizeX; }
    FloatValue& scaleY() const noexcept { return *sizeY; }
    FloatValue& scaleZ() const noexcept { return *sizeZ; }

    //==============================================================================
    // Main thread.

    const Published<bool>& scaleLock() const noexcept { return lockScale; }
    // Stores the lock; on the render queue its copy follows, and unlocking starts y and z at x's
    // rendered scale so the item keeps its size.
    void setScaleLock (bool locked);
    const Published<bool>& isFolded() const noexcept { return folded; }
    void setFolded (bool fold) { folded = fold; }

    //==============================================================================
    // Render queue.

    // The frame's placement, then the item's own per-frame work.
    void updateTransform (const TrackModulation* track, const ProjectModulation* project);

    bool threadedLockScale() const noexcept { return renderLock; }
    // The node in the world node's space: translation × rotation × scale (a light: translation).
    const glm::mat4& nodeMatrix() const noexcept { return placement; }
    // Where the node's content sits inside it (pivot offset), once the item has content to place.
    const std::optional<glm::mat4>& contentMatrix() const noexcept { return contentPlacement; }
    // Where the origin cross-hair hangs in the node's space; none once a point cloud's first
    // reset has replaced it by the points.
    std::optional<glm::mat4> crossHairMatrix() const;

private:
    friend struct JsonCoder<std::shared_ptr<SCN3DNode>>;

    Uuid identity = Uuid::random();
    SCN3DItem item;
    bool transformable = true;
    std::shared_ptr<FloatValue> positionX, positionY, positionZ;
    std::shared_ptr<FloatValue> pivotX, pivotY, pivotZ;
    std::shared_ptr<FloatValue> turnX, turnY, turnZ;
    std::shared_ptr<FloatValue> sizeX, sizeY, sizeZ;
    Published<bool> lockScale { true };
    Published<bool> folded { false };

    // Render side.
    bool renderLock = true;
    glm::mat4 placement { 1.0f };
    std::optional<glm::mat4> contentPlacement;
    // The pivot offset last applied, which moves a point cloud's cross-hair while it has no points.
    glm::mat4 pivotPlacement { 1.0f };
};

// {"x", "y", "z", "rot_x", "rot_y", "rot_z", "scale_x", "scale_y", "scale_z", "origin_x",
// "origin_y", "origin_z", "render_item", "scale_lock"}: positions, rotations, scales and the item
// required, origins and the lock optional (0.5 and true). A failure prints "SCN3DNode Decode
// Error <error>" and throws typeMismatch "Wrong type for SCN3DNode". Main thread.
template <>
struct JsonCoder<std::shared_ptr<SCN3DNode>>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for SCN3DNode";
    static constexpr std::string_view consoleTag = "SCN3DNode Decode Error";

    static Json encode (const std::shared_ptr<SCN3DNode>& node);
    static std::shared_ptr<SCN3DNode> decode (const Json& json, const CodingPath& path);
};

} // namespace qv
