/*
 * Draws a 3-D scene of nodes, lights and a camera into a pooled buffer and passes the picture
 * through the layer transform. Setters store the main-thread state and send copies to the render
 * queue, where render works from renderList, renderAutoLight and renderDebug. Scenes come from
 * create or decode, which both run setUpRenderer; its queued task sets ready, without which render
 * gives null. Within a frame updateScene has to come first, as lights, models and points are
 * placed with the matrices it refreshes.
 */
#include "sources/generated/scene/SCN3DRenderer.h"

#include "platform/Console.h"
#include "platform/coding/JsonSchema.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/RenderQueue.h"
#include "platform/gl/GLPlatform.h"
#include "render/gpu/GPUBuffer.h"
#include "render/gpu/GPUBufferPool.h"
#include "render/gpu/ISFRenderKit.h"
#include "render/gpu/RenderProject.h"
#include "render/passes/ISFLayerTransform.h"
#include "sources/generated/scene/SCN3DNode.h"
#include "sources/generated/scene/SCNParticles.h"
#include "sources/generated/scene/SceneDrawer.h"
#include "values/FloatValue.h"

#include <glm/gtc/matrix_transform.hpp>

#include <array>
#include <functional>

namespace qv {

namespace {

constexpr float halfTurn = 3.1415925f;
// Puts a new scene's camera at z = 20 - 40 × 0.15 = 14. The constructor's 0.5 would leave it at 0,
// in the middle of the range from -10 to 10 where items are placed.
constexpr float newSceneZoom = 0.15f;

// The red, green and blue axes, 1 unit long, meeting at the node's origin.
constexpr std::array<LineVertex, 6> crossHair { {
    { { -0.5f, 0.0f, 0.0f }, { 1.0f, 0.0f, 0.0f } }, { { 0.5f, 0.0f, 0.0f }, { 1.0f, 0.0f, 0.0f } },
    { { 0.0f, -0.5f, 0.0f }, { 0.0f, 1.0f, 0.0f } }, { { 0.0f, 0.5f, 0.0f }, { 0.0f, 1.0f, 0.0f } },
    { { 0.0f, 0.0f, -0.5f }, { 0.0f, 0.0f, 1.0f } }, { { 0.0f, 0.0f, 0.5f }, { 0.0f, 0.0f, 1.0f } },
} };

// The twelve edges of a box.
std::array<LineVertex, 24> boxLines (const glm::vec3& low, const glm::vec3& high)
{
    const glm::vec3 colour (1.0f, 1.0f, 0.0f);
    std::array<glm::vec3, 8> corners;
    // The bits of the index pick the sides, bit 0 for x, bit 1 for y and bit 2 for z: corner 5 has
    // high x, low y and high z.
    for (int i = 0; i < 8; ++i)
        corners[static_cast<std::size_t> (i)] = { (i & 1) ? high.x : low.x, (i & 2) ? high.y : low.y, (i & 4) ? high.z : low.z };
    // The two corners of an edge differ in one bit: four pairs along x, then four along y and four
    // along z. The table depends on the corner numbering above.
    constexpr int edges[12][2] = { { 0, 1 }, { 2, 3 }, { 4, 5 }, { 6, 7 }, { 0, 2 }, { 1, 3 },
                                   { 4, 6 }, { 5, 7 }, { 0, 4 }, { 1, 5 }, { 2, 6 }, { 3, 7 } };
    std::array<LineVertex, 24> lines {};
    for (std::size_t e = 0; e < 12; ++e)
    {
        lines[e * 2] = { corners[static_cast<std::size_t> (edges[e][0])], colour };
        lines[e * 2 + 1] = { corners[static_cast<std::size_t> (edges[e][1])], colour };
    }
    return lines;
}

std::shared_ptr<FloatValue> floatValue (float initial)
{
    return FloatValue::make (initial);
}

} // namespace

std::shared_ptr<SCN3DRenderer> SCN3DRenderer::create()
{
    auto scene = std::make_shared<SCN3DRenderer>();
    // setUpRenderer needs shared_from_this, which cannot be used inside the constructor, so it
    // runs once the std::shared_ptr exists.
    scene->setUpRenderer (true);
    return scene;
}

std::shared_ptr<SCN3DRenderer> SCN3DRenderer::decode (const Json& payload, const CodingPath& path)
{
    auto scene = std::make_shared<SCN3DRenderer>();
    // Decoding comes before the setup, because setUpRenderer sends the light setting and the items
    // to the render side as they are at that moment. Passing false there keeps the decoded zoom.
    JsonCoder<SCN3DRenderer>::decodeInto (*scene, payload, path);
    scene->setUpRenderer (false);
    return scene;
}

SCN3DRenderer::SCN3DRenderer()
    : zoomValue (floatValue (0.5f)), cameraX (floatValue (0.5f)), cameraY (floatValue (0.5f)), turnX (floatValue (0.5f)),
      turnY (floatValue (0.5f)), turnZ (floatValue (0.5f)), ambientLight (floatValue (1.0f)),
      transform (std::make_shared<ISFLayerTransform>())
{
}

SCN3DRenderer::~SCN3DRenderer()
{
    // The drawer's GL objects go on the thread that has the context.
    if (drawer != nullptr && ! (GLPlatform::isCreated() && GLPlatform::shared().isCurrent()))
        renderQueue().async ([leftover = std::shared_ptr<SceneDrawer> (std::move (drawer))]() mutable {
            // The explicit reset destroys the drawer while the context just made current still is,
            // instead of whenever the closure itself is destroyed.
            GLPlatform::shared().makeCurrent();
            leftover.reset();
        });
}

void SCN3DRenderer::setUpRenderer (bool isNew)
{
    const bool lighting = automaticLight.get();
    renderQueue().asyncWeak (shared_from_this(), [lighting] (SCN3DRenderer& self) {
        self.renderAutoLight = lighting;
        self.renderDebug = 0;
        self.ready = true;
    });
    // The weak pointer keeps the waiting task from prolonging the scene's life; if the scene is
    // gone by then, nothing happens.
    if (isNew)
        MainQueue::shared().post ([weak = weak_from_this()] {
            if (const auto self = weak.lock())
                self->setZ (newSceneZoom);
        });
    reloadRenderItems();
}

void SCN3DRenderer::setZ (float newZoom)
{
    startZoom = newZoom;
    // The task reads startZoom when it runs. If setZ is called with 0.2 and then 0.3 before either
    // task has run, both apply 0.3.
    MainQueue::shared().post ([weak = weak_from_this()] {
        if (const auto self = weak.lock())
            self->zoomValue->setValueFromControl (self->startZoom.get());
    });
}

void SCN3DRenderer::setAutoLight (bool on)
{
    automaticLight = on;
    // Waits for the render side, unlike the other setters, so the captured this stays valid and
    // the new setting is in force on return.
    renderQueue().sync ([this, on] { renderAutoLight = on; });
}

void SCN3DRenderer::setWireFrames (bool on)
{
    wireFrameDrawing = on;
    // The options are worked out here, after the store above, and hold both flags, so changing one
    // does not drop the other on the render side.
    renderQueue().asyncWeak (shared_from_this(), [options = debugOptions()] (SCN3DRenderer& self) { self.renderDebug = options; });
}

void SCN3DRenderer::setShowOrigins (bool on)
{
    originDrawing = on;
    renderQueue().asyncWeak (shared_from_this(), [options = debugOptions()] (SCN3DRenderer& self) { self.renderDebug = options; });
}

int SCN3DRenderer::debugOptions() const noexcept
{
    return (wireFrameDrawing.get() ? wireFrameOptions : 0) | (originDrawing.get() ? originOptions : 0);
}

void SCN3DRenderer::setRenderItems (std::vector<std::shared_ptr<SCN3DNode>> newItems)
{
    items = std::move (newItems);
    reloadRenderItems();
}

void SCN3DRenderer::reloadRenderItems()
{
    // Built aside and swapped in by one atomic store, so isLoadingMedia on another thread sees
    // either the old list or the complete new one. Nodes holding a light or a point cloud are left
    // out.
    auto listed = std::make_shared<std::vector<std::shared_ptr<SCN3DFile>>>();
    for (const auto& node : items.get())
        if (const auto* held = std::get_if<std::shared_ptr<SCN3DFile>> (&node->renderItem().content()))
            listed->push_back (*held);
    files.store (std::move (listed), std::memory_order_release);
    // The task carries its own copy of the list; frames go on drawing the old renderList until it
    // runs.
    renderQueue().asyncWeak (shared_from_this(), [list = items.get()] (SCN3DRenderer& self) {
        for (const auto& node : list)
            consoleLine ("Added item " + node->renderItem().description());
        self.renderList = list;
    });
}

std::size_t SCN3DRenderer::hashValue() const noexcept
{
    // Uses the same identity that sameIdentity compares, so scenes that count as the same also
    // hash the same.
    return std::hash<Uuid> {} (identity);
}

bool SCN3DRenderer::sameIdentity (const LayerSource& other) const noexcept
{
    const auto* scene = dynamic_cast<const SCN3DRenderer*> (&other);
    return scene != nullptr && scene->identity == identity;
}

Json SCN3DRenderer::encode() const
{
    return JsonCoder<SCN3DRenderer>::encode (*this);
}

bool SCN3DRenderer::isLoadingMedia() const
{
    // The pointer held here keeps the list alive through the loop even if reloadRenderItems stores
    // another one meanwhile. A null list counts as nothing loading.
    if (const auto listed = files.load (std::memory_order_acquire))
        for (const auto& file : *listed)
            if (file->isLoading())
                return true;
    return false;
}

void SCN3DRenderer::updateScene (const TrackModulation* track, const RenderProject& project)
{
    for (auto* value : { zoomValue.get(), cameraX.get(), cameraY.get(), turnX.get(), turnY.get(), turnZ.get() })
        value->update (track, &project);
    worldTurns[0] = turnX->renderedValue();
    worldTurns[1] = turnY->renderedValue();
    worldTurns[2] = turnZ->renderedValue();
    ambientLight->update (track, &project);
    // As the values go from 0 to 1, x and y run from 10 to -10 and z from 20 to -20, so raising
    // the zoom moves the camera forward along -z.
    camera = { 10.0f - 20.0f * cameraX->renderedValue(), 10.0f - 20.0f * cameraY->renderedValue(),
               20.0f - 40.0f * zoomValue->renderedValue() };
    for (const auto& node : renderList)
        node->updateTransform (track, &project);
}

std::shared_ptr<FrameBuffer> SCN3DRenderer::render (const TrackModulation* track, const RenderProject& project,
                                                    const RenderSize& size)
{
    if (! ready)
        return nullptr;
    // Comes before the exits below, so the values advance even in a frame that yields no picture.
    updateScene (track, project);

    auto* pool = project.renderKit().bufferPool();
    if (pool == nullptr)
        return nullptr;
    // The clamped sides set both the buffer and the projection's aspect ratio, which keeps the two
    // in step; the layer transform still gets the size asked for.
    const int width = GPUBufferPool::clampSide (static_cast<int> (size.width));
    const int height = GPUBufferPool::clampSide (static_cast<int> (size.height));
    auto target = pool->allocate (width, height, PixelFormat::rgba8);

    // z first, then y, then x.
    glm::mat4 world (1.0f);
    // At the default of 0.5 on all three axes each factor is a half turn, and half turns about x,
    // y and z cancel out, so the scene appears unturned. Changing the default of one axis alone
    // would flip it.
    world = glm::rotate (world, 2.0f * worldTurns[0] * halfTurn, glm::vec3 (1.0f, 0.0f, 0.0f));
    world = glm::rotate (world, 2.0f * worldTurns[1] * halfTurn, glm::vec3 (0.0f, 1.0f, 0.0f));
    world = glm::rotate (world, 2.0f * worldTurns[2] * halfTurn, glm::vec3 (0.0f, 0.0f, 1.0f));

    SceneLights lights;
    lights.ambient = glm::vec3 (ambientLight->renderedValue());
    // Lights are gathered in a pass of their own, since begin takes them all before the first
    // draw. Sending the node's origin through both matrices gives the light's position in the
    // space the camera is in.
    for (const auto& node : renderList)
        if (const auto* omni = node->renderItem().light())
            lights.omni.push_back ({ glm::vec3 (world * node->nodeMatrix() * glm::vec4 (0.0f, 0.0f, 0.0f, 1.0f)), omni->radiance() });
    // The automatic light of a scene without lights of its own shines from the camera.
    if (renderAutoLight && lights.omni.empty())
        lights.omni.push_back ({ camera, glm::vec3 (1.0f) });

    if (drawer == nullptr)
        drawer = std::make_unique<SceneDrawer>();
    // The camera moves but does not turn: it looks along -z, and the world matrix turns the scene
    // about the origin instead. From z = 14, the planes at 1 and 100 keep what lies between z = 13
    // and z = -86.
    const auto view = glm::translate (glm::mat4 (1.0f), -camera);
    const auto projection = glm::perspective (glm::radians (60.0f), static_cast<float> (width) / static_cast<float> (height), 1.0f, 100.0f);
    if (! drawer->begin (*target, view, projection, camera, lights, (renderDebug & wireFrameOptions) != 0))
        return nullptr;
    const bool origins = (renderDebug & originOptions) != 0;
    for (const auto& node : renderList)
    {
        const auto placed = world * node->nodeMatrix();
        const auto& item = node->renderItem();
        // contentMatrix was settled in updateScene, so a model that arrives after that waits for
        // the next frame, when its pivot has been applied.
        if (const auto* file = item.file(); file != nullptr && node->contentMatrix().has_value())
        {
            if (const auto model = file->model())
            {
                // Acts from right to left: display scale, then pivot offset, then the node's own
                // placement and the world turn. The pivot offset is therefore not affected by the
                // display scale, but the node's scale and rotation do apply to it.
                const auto content = placed * *node->contentMatrix() * glm::scale (glm::mat4 (1.0f), glm::vec3 (SCN3DFile::displayScale (*model)));
                drawer->drawModel (model, content);
                if (origins)
                {
                    // The bounds are in model coordinates like the vertices, so the same matrix
                    // fits the box to the drawn model.
                    const auto box = boxLines (model->boundsMin, model->boundsMax);
                    drawer->drawLines (box, content);
                }
            }
        }
        else if (const auto* points = item.particles())
        {
            if (const auto draw = points->pointDraw())
                drawer->drawPoints (*draw, placed * node->contentMatrix().value_or (glm::mat4 (1.0f)));
        }
        if (const auto hair = node->crossHairMatrix())
            drawer->drawLines (crossHair, placed * *hair);
    }
    // Drawing into target has to be finished before the layer transform uses it as its input.
    drawer->end();
    return transform->render (target, track, project, size);
}

//==============================================================================
Json JsonCoder<SCN3DRenderer>::encode (const SCN3DRenderer& scene)
{
    // The identity and the wire-frame and origin options are not written. Here x_pos, y_pos and
    // zoom are the camera's values.
    Json object = Json::object();
    object["render_items"] = JsonCoder<std::vector<std::shared_ptr<SCN3DNode>>>::encode (scene.items.get());
    object["auto_light"] = scene.automaticLight.get();
    object["rot_x"] = JsonCoder<FloatValue>::encode (*scene.turnX);
    object["rot_y"] = JsonCoder<FloatValue>::encode (*scene.turnY);
    object["rot_z"] = JsonCoder<FloatValue>::encode (*scene.turnZ);
    object["x_pos"] = JsonCoder<FloatValue>::encode (*scene.cameraX);
    object["y_pos"] = JsonCoder<FloatValue>::encode (*scene.cameraY);
    object["zoom"] = JsonCoder<FloatValue>::encode (*scene.zoomValue);
    object["light"] = JsonCoder<FloatValue>::encode (*scene.ambientLight);
    object["layer_transform"] = JsonCoder<ISFLayerTransform>::encode (*scene.transform);
    return object;
}

void JsonCoder<SCN3DRenderer>::decodeInto (SCN3DRenderer& scene, const Json& json, const CodingPath& path)
{
    requireObject (json, path);
    // Turns, camera values and zoom that cannot be read start at 0.5.
    const auto lenient = [&] (std::string_view key) {
        // A missing value and one that fails to decode end alike, at the default; exceptions other
        // than DecodingError still pass through.
        try
        {
            if (auto value = decodeMemberIfPresent<std::shared_ptr<FloatValue>> (json, key, path))
                return std::move (*value);
        }
        catch (const DecodingError&)
        {
        }
        return FloatValue::make (0.5f);
    };
    // The four members are read before the first is stored, so a decoding error among them leaves
    // the scene as it was.
    decodeGuarded<JsonCoder<SCN3DRenderer>> (path, [&] {
        auto items = decodeMemberIfPresent<std::vector<std::shared_ptr<SCN3DNode>>> (json, "render_items", path);
        const auto lighting = decodeMemberIfPresent<bool> (json, "auto_light", path);
        auto ambient = decodeMemberIfPresent<std::shared_ptr<FloatValue>> (json, "light", path);
        auto transform = decodeMemberIfPresent<std::shared_ptr<ISFLayerTransform>> (json, "layer_transform", path);
        scene.items = items ? std::move (*items) : std::vector<std::shared_ptr<SCN3DNode>> {};
        scene.automaticLight = lighting.value_or (true);
        // Set without the render queue, as decode still holds the only reference to the scene.
        scene.renderAutoLight = scene.automaticLight.get();
        // Without a stored value the ambient light is 0, whereas a scene from create starts at 1.
        scene.ambientLight = ambient ? std::move (*ambient) : FloatValue::make (0.0f);
        if (transform)
            scene.transform = std::move (*transform);
    });
    // These stay outside the guard: an unreadable turn or camera value costs that value alone, not
    // the whole scene. A zoom lost this way puts the camera at z = 20 - 40 × 0.5 = 0.
    scene.turnX = lenient ("rot_x");
    scene.turnY = lenient ("rot_y");
    scene.turnZ = lenient ("rot_z");
    scene.cameraX = lenient ("x_pos");
    scene.cameraY = lenient ("y_pos");
    scene.zoomValue = lenient ("zoom");
}

} // namespace qv
