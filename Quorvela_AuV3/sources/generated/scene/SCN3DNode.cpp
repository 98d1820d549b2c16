/*
 * Turns the modulatable values of one scene item into matrices for drawing, and reads and writes
 * the item as JSON. Each frame updateTransform refreshes the values and leaves its results in
 * placement, contentPlacement and pivotPlacement, which the renderer and crossHairMatrix read
 * afterwards. The scale lock is held twice: lockScale for the main thread and for saving, and
 * renderLock for updateTransform, brought over by a queued task.
 */
#include "sources/generated/scene/SCN3DNode.h"

#include "platform/coding/JsonSchema.h"
#include "platform/dispatch/RenderQueue.h"
#include "sources/generated/scene/SCNParticles.h"
#include "values/FloatValue.h"

#include <glm/gtc/matrix_transform.hpp>

namespace qv {

namespace {

// One step below pi in single precision, as turns are converted.
constexpr float halfTurn = 3.1415925f;

// 0 gives +10 along the axis, 0.5 the origin, 1 gives -10.
float place (const FloatValue& value) noexcept
{
    return 10.0f - 20.0f * value.renderedValue();
}

std::shared_ptr<FloatValue> floatValue (float initial)
{
    return FloatValue::make (initial);
}

} // namespace

// The starting values are neutral: 0.5 puts position and pivot at the origin, 0 leaves the item
// unturned, and 1 gives the scale 2 × 1 - 1 = 1. transformable reads item, so item must stay
// declared before it.
SCN3DNode::SCN3DNode (SCN3DItem placed)
    : item (std::move (placed)), transformable (item.light() == nullptr), positionX (floatValue (0.5f)),
      positionY (floatValue (0.5f)), positionZ (floatValue (0.5f)), pivotX (floatValue (0.5f)), pivotY (floatValue (0.5f)),
      pivotZ (floatValue (0.5f)), turnX (floatValue (0.0f)), turnY (floatValue (0.0f)), turnZ (floatValue (0.0f)),
      sizeX (floatValue (1.0f)), sizeY (floatValue (1.0f)), sizeZ (floatValue (1.0f))
{
}

void SCN3DNode::setScaleLock (bool locked)
{
    lockScale = locked;
    renderQueue().asyncWeak (shared_from_this(), [locked] (SCN3DNode& self) {
        self.renderLock = locked;
        if (! locked)
        {
            // updateTransform does not update y and z while the lock holds, so they may lag
            // behind. With x rendered at 0.75 the item is drawn at 0.5 on all axes, and y and z
            // are given 0.75 to go on from there.
            const float shared = self.sizeX->renderedValue();
            self.sizeY->applyInputValue (shared);
            self.sizeZ->applyInputValue (shared);
        }
    });
}

void SCN3DNode::updateTransform (const TrackModulation* track, const ProjectModulation* project)
{
    positionX->update (track, project);
    positionY->update (track, project);
    positionZ->update (track, project);
    const glm::vec3 position (place (*positionX), place (*positionY), place (*positionZ));
    placement = glm::translate (glm::mat4 (1.0f), position);

    // A light stops at the translation: its turn, scale and pivot values are not updated, and
    // contentPlacement stays empty.
    if (transformable)
    {
        turnX->update (track, project);
        turnY->update (track, project);
        turnZ->update (track, project);
        // z first, then y, then x, about the node's own origin.
        glm::mat4 rotation (1.0f);
        // Values count whole turns: 0.25 gives 2 × 0.25 × halfTurn, about 90 degrees. glm::rotate
        // multiplies on the right, so the rotation written last acts on a point first.
        rotation = glm::rotate (rotation, 2.0f * turnX->renderedValue() * halfTurn, glm::vec3 (1.0f, 0.0f, 0.0f));
        rotation = glm::rotate (rotation, 2.0f * turnY->renderedValue() * halfTurn, glm::vec3 (0.0f, 1.0f, 0.0f));
        rotation = glm::rotate (rotation, 2.0f * turnZ->renderedValue() * halfTurn, glm::vec3 (0.0f, 0.0f, 1.0f));

        sizeX->update (track, project);
        // Maps 0..1 to -1..1: 0.5 collapses the item to nothing, and values below it mirror the
        // item, 0.25 giving -0.5.
        const float sx = 2.0f * sizeX->renderedValue() - 1.0f;
        glm::vec3 scale (sx);
        if (! renderLock)
        {
            sizeY->update (track, project);
            sizeZ->update (track, project);
            scale = { sx, 2.0f * sizeY->renderedValue() - 1.0f, 2.0f * sizeZ->renderedValue() - 1.0f };
        }
        placement = placement * rotation * glm::scale (glm::mat4 (1.0f), scale);

        const auto* file = item.file();
        // A file counts as content only once it has a model, a point cloud from the start. Without
        // content the pivot values are not updated and contentPlacement is empty, which makes the
        // renderer skip the model.
        const bool hasContent = (file != nullptr && file->model() != nullptr) || item.particles() != nullptr;
        if (hasContent)
        {
            pivotX->update (track, project);
            pivotY->update (track, project);
            pivotZ->update (track, project);
            // A point cloud's points are centred on its own origin, so its centre adds nothing.
            const glm::vec3 offset (place (*pivotX), place (*pivotY), place (*pivotZ));
            pivotPlacement = glm::translate (glm::mat4 (1.0f), offset);
            contentPlacement = pivotPlacement;
        }
        else
            contentPlacement.reset();
    }

    if (auto* points = item.particles())
        points->update (track, project);
    else if (auto* light = item.light())
        light->update (track, project);
}

std::optional<glm::mat4> SCN3DNode::crossHairMatrix() const
{
    if (const auto* points = item.particles())
    {
        if (points->hasGeometry())
            return std::nullopt;
        // Until the points replace it, the cross-hair is the cloud's content and follows its pivot.
        return pivotPlacement;
    }
    // Models and lights have the cross-hair at the node's own origin, so a changed pivot shifts
    // the model against it.
    return glm::mat4 (1.0f);
}

Json JsonCoder<std::shared_ptr<SCN3DNode>>::encode (const std::shared_ptr<SCN3DNode>& node)
{
    if (node == nullptr)
        throw EncodingError ("Unable to encode a null reference.");
    Json object = Json::object();
    const std::pair<const char*, const std::shared_ptr<FloatValue>*> values[] = {
        { "x", &node->positionX },   { "y", &node->positionY },   { "z", &node->positionZ },
        { "rot_x", &node->turnX },   { "rot_y", &node->turnY },   { "rot_z", &node->turnZ },
        { "scale_x", &node->sizeX }, { "scale_y", &node->sizeY }, { "scale_z", &node->sizeZ },
        { "origin_x", &node->pivotX }, { "origin_y", &node->pivotY }, { "origin_z", &node->pivotZ },
    };
    for (const auto& [key, value] : values)
        object[key] = JsonCoder<FloatValue>::encode (**value);
    object["render_item"] = JsonCoder<SCN3DItem>::encode (node->item);
    // Saves the published lock, since renderLock belongs to the render queue. The id and the
    // folded state are not written: a decoded node gets a new random id and starts unfolded.
    object["scale_lock"] = node->lockScale.get();
    return object;
}

std::shared_ptr<SCN3DNode> JsonCoder<std::shared_ptr<SCN3DNode>>::decode (const Json& json, const CodingPath& path)
{
    requireObject (json, path);
    return decodeGuarded<JsonCoder<std::shared_ptr<SCN3DNode>>> (path, [&] {
        const auto required = [&] (std::string_view key) { return decodeMember<std::shared_ptr<FloatValue>> (json, key, path); };
        const auto optional = [&] (std::string_view key) {
            auto value = decodeMemberIfPresent<std::shared_ptr<FloatValue>> (json, key, path);
            // 0.5 is the neutral pivot: place gives 10 - 20 × 0.5 = 0.
            return value ? std::move (*value) : FloatValue::make (0.5f);
        };
        auto x = required ("x"), y = required ("y"), z = required ("z");
        auto rx = required ("rot_x"), ry = required ("rot_y"), rz = required ("rot_z");
        auto sx = required ("scale_x"), sy = required ("scale_y"), sz = required ("scale_z");
        auto ox = optional ("origin_x"), oy = optional ("origin_y"), oz = optional ("origin_z");
        const bool locked = decodeMemberIfPresent<bool> (json, "scale_lock", path).value_or (true);
        // The item has to go through the constructor, which derives transformable from it; the
        // default values made there are replaced below.
        auto node = std::make_shared<SCN3DNode> (decodeMember<SCN3DItem> (json, "render_item", path));
        node->positionX = std::move (x);
        node->positionY = std::move (y);
        node->positionZ = std::move (z);
        node->turnX = std::move (rx);
        node->turnY = std::move (ry);
        node->turnZ = std::move (rz);
        node->sizeX = std::move (sx);
        node->sizeY = std::move (sy);
        node->sizeZ = std::move (sz);
        node->pivotX = std::move (ox);
        node->pivotY = std::move (oy);
        node->pivotZ = std::move (oz);
        node->lockScale = locked;
        // Written directly because nothing else can reach the node yet. With the lock off,
        // setScaleLock would also queue a task that overwrites the decoded y and z scales with x.
        node->renderLock = locked;
        return node;
    });
}

} // namespace qv
