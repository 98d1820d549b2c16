/*
 * Paints a list of shapes into a picture and uses it as the mask of a shader pass over the frame
 * handed in. The setters change the state and post renderMaskImage to the main queue, which
 * publishes a finished picture; render takes the newest one, uploads it, passes it through the
 * layer transform and binds it to the scene. The atomic picture and hasShapes connect the two
 * sides, and boundPicture records what render bound last. The JSON form holds the size, shapes,
 * inversion and transform but no pixels, so decoding queues a new painting.
 */
#include "sources/generated/MaskRenderer.h"

#include "platform/coding/JsonSchema.h"
#include "platform/dispatch/MainQueue.h"
#include "render/gpu/GPUBuffer.h"
#include "render/gpu/GPUBufferPool.h"
#include "render/gpu/ISFRenderKit.h"
#include "render/gpu/RenderProject.h"
#include "render/isf/ISFScene.h"
#include "render/loop/SharedRenderSettings.h"
#include "render/passes/ISFLayerTransform.h"
#include "render/wrapper/ISFSceneWrapper.h"

#include <cmath>
#include <cstring>

namespace qv {

std::shared_ptr<MaskRenderer> MaskRenderer::create()
{
    return std::make_shared<MaskRenderer>();
}

MaskRenderer::MaskRenderer()
    : transform (std::make_shared<ISFLayerTransform>()), shader (std::make_shared<ISFSceneWrapper> ("Mask"))
{
}

MaskRenderer::~MaskRenderer() = default;

void MaskRenderer::setInverted (bool on)
{
    invertedSetting = on;
    queueRedraw();
}

void MaskRenderer::setShapes (std::vector<DrawShape> newShapes)
{
    // render reads this flag and not the list, so an emptied mask lets the frame through at once,
    // without waiting for the queued redraw.
    hasShapes.store (! newShapes.empty(), std::memory_order_release);
    shapeList = std::move (newShapes);
    queueRedraw();
}

void MaskRenderer::addShape (DrawShape shape)
{
    auto list = shapeList.get();
    list.push_back (std::move (shape));
    // Passed as a copy, because the list is still edited below; the rebuilt path reaches shapeList
    // with the second call.
    setShapes (list);
    list.back().updatePath();
    setShapes (std::move (list));
}

void MaskRenderer::queueRedraw()
{
    // The weak pointer lets a mask die while its redraw waits. It is empty when no shared_ptr owns
    // the mask, and the redraw then does nothing, so masks have to be made through create or
    // another shared_ptr.
    MainQueue::shared().post ([weak = weak_from_this()] {
        if (const auto mask = weak.lock())
            mask->renderMaskImage();
    });
}

void MaskRenderer::renderMaskImage()
{
    const auto painter = OffscreenPainter::installed();
    // Rounded to whole pixels: 99.5 becomes 100, while 0.4 becomes 0 and ends the redraw with the
    // former picture still in place.
    const auto width = static_cast<int> (std::lround (size.x));
    const auto height = static_cast<int> (std::lround (size.y));
    if (painter == nullptr || width <= 0 || height <= 0)
        return;

    std::vector<PaintOutline> outlines;
    for (const auto& shape : shapeList.get())
        for (const auto& outline : shape.path.subpaths)
            outlines.push_back (outline);
    const auto drawn = painter->fillOutlines (outlines, width, height, invertedSetting.get());
    // The row copy below relies on these exact dimensions; a result of another size is dropped and
    // the former picture stays.
    if (! drawn.has_value() || drawn->width != width || drawn->height != height)
        return;

    auto made = std::make_shared<Picture>();
    made->width = width;
    made->height = height;
    made->bottomUpRGBA.resize (drawn->rgba.size());
    const auto rowBytes = static_cast<std::size_t> (width) * 4;
    // The painter's first row is the top one and the picture wants the bottom one first, so the
    // rows are reversed: with a height of 3, row 0 goes to 2, 1 stays and 2 goes to 0.
    for (int row = 0; row < height; ++row)
        std::memcpy (made->bottomUpRGBA.data() + static_cast<std::size_t> (height - 1 - row) * rowBytes,
                     drawn->rgba.data() + static_cast<std::size_t> (row) * rowBytes, rowBytes);
    // Stored after the last row is copied. The release pairs with the acquire loads in render and
    // didSetBuffer, so a reader that gets this picture sees all its pixels.
    picture.store (std::move (made), std::memory_order_release);
}

Json MaskRenderer::encode() const
{
    return JsonCoder<MaskRenderer>::encode (*this);
}

//==============================================================================
bool MaskRenderer::didSetBuffer() const noexcept
{
    // Compares pointers, not pixels. Each finished redraw makes a new Picture, so this turns false
    // until render has bound that one.
    const auto newest = picture.load (std::memory_order_acquire);
    return newest != nullptr && newest == boundPicture;
}

std::shared_ptr<FrameBuffer> MaskRenderer::render (std::shared_ptr<FrameBuffer> upper, const RenderProject& project,
                                                   int width, int height)
{
    const auto newest = picture.load (std::memory_order_acquire);
    if (newest == nullptr || ! hasShapes.load (std::memory_order_acquire))
        return upper;

    auto* scene = shader->scene();
    // Binding needs a loaded scene. When loadScene below has yet to load it, the picture stays
    // unbound and a later call picks it up.
    if (newest != boundPicture && scene != nullptr && scene->isLoaded())
    {
        std::shared_ptr<GPUBuffer> uploaded;
        if (auto* pool = project.renderKit().bufferPool())
        {
            uploaded = pool->allocate (newest->width, newest->height, PixelFormat::rgba8);
            if (uploaded != nullptr && uploaded->width() == newest->width && uploaded->height() == newest->height)
                uploaded->upload (newest->bottomUpRGBA);
            else
                uploaded = nullptr;
        }
        std::shared_ptr<GPUBuffer> placed;
        // The transform runs when a new picture is bound, not on each frame, and its result is
        // what the scene keeps as the mask.
        if (uploaded != nullptr)
            placed = std::dynamic_pointer_cast<GPUBuffer> (transform->render (uploaded, nullptr, project, sharedRenderSize()));
        scene->setBuffer ("maskImage", std::move (placed));
        boundPicture = newest;
    }

    shader->loadScene (project);
    // Fetched again, since the pointer taken before loadScene may have been null. Without a loaded
    // scene there is no frame at all, unlike the case of no shapes, which gives back the upper
    // one.
    scene = shader->scene();
    if (scene == nullptr || ! scene->isLoaded())
        return nullptr;

    if (upper != nullptr)
        scene->setFilterInputImageBuffer (std::dynamic_pointer_cast<GPUBuffer> (upper));
    RenderSize frame;
    frame.width = width;
    frame.height = height;
    return shader->renderScene (frame, 0.0);
}

std::shared_ptr<MixerMask> MaskRenderer::decodeMixerMask (const Json& record, const CodingPath& path)
{
    return JsonCoder<std::shared_ptr<MaskRenderer>>::decode (record, path);
}

//==============================================================================
Json JsonCoder<MaskRenderer>::encode (const MaskRenderer& mask)
{
    Json object = Json::object();
    object["original_size"] = JsonCoder<PaintPoint>::encode (mask.size);
    Json shapes = Json::array();
    for (const auto& shape : mask.shapeList.get())
        shapes.push_back (JsonCoder<DrawShape>::encode (shape));
    object["shapes"] = std::move (shapes);
    object["inverted"] = mask.invertedSetting.get();
    try
    {
        object["layer_transform"] = JsonCoder<ISFLayerTransform>::encode (*mask.transform);
    }
    catch (const EncodingError& error)
    {
        // Adds the member's name to the error, so that it tells where in the mask's record the
        // encoding failed.
        throw error.within (std::string ("layer_transform"));
    }
    return object;
}

void JsonCoder<MaskRenderer>::decodeInto (MaskRenderer& mask, const Json& json, const CodingPath& path)
{
    requireObject (json, path);
    decodeGuarded<JsonCoder<MaskRenderer>> (path, [&] {
        const auto size = decodeMember<PaintPoint> (json, "original_size", path);
        // Counted before each shape is read, so no shape past the bound is ever built.
        const auto* list = detail::findMember (requireObject (json, path), "shapes");
        if (list == nullptr)
            throw DecodingError::keyNotFound (path, "shapes");
        const auto listPath = path.child (std::string_view ("shapes"));
        if (! list->is_array())
            detail::throwUnexpectedValue ("Array<DrawShape>", *list, listPath);
        std::vector<DrawShape> shapes;
        std::size_t points = 0;
        for (std::size_t i = 0; i < list->size(); ++i)
        {
            const auto& each = (*list)[i];
            // Points that are missing or not an array add nothing here and are left for the
            // shape's own decoder to reject. The total runs across all shapes, and exactly
            // maxPoints is still accepted.
            if (each.is_object())
                if (const auto* held = detail::findMember (each.get_ref<const Json::object_t&>(), "points"); held != nullptr && held->is_array())
                    points += held->size();
            if (points > MaskRenderer::maxPoints)
                throw DecodingError::dataCorrupted (listPath, "The mask's shapes hold more than "
                                                                  + std::to_string (MaskRenderer::maxPoints)
                                                                  + " points.");
            shapes.push_back (JsonCoder<DrawShape>::decode (each, listPath.child (i)));
        }
        auto transform = decodeMember<std::shared_ptr<ISFLayerTransform>> (json, "layer_transform", path);
        const auto inverted = decodeMemberIfPresent<bool> (json, "inverted", path).value_or (false);

        // Everything is decoded into locals first, so a failure leaves the mask as it was. The two
        // setters queue redraws, which take effect if a shared_ptr already owns the mask.
        mask.size = size;
        mask.setShapes (std::move (shapes));
        mask.transform = std::move (transform);
        mask.setInverted (inverted);
    });
}

} // namespace qv
