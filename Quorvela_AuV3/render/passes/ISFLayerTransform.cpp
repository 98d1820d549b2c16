/*
 * Draws a source's frame into a frame of the output size, placed by the parameters of a shader
 * scene. Each render loads the scene, gives it the input image, pushes the parameter values and
 * only then draws, so the drawing uses this frame's state. The JSON coder stores the wrapper
 * alone.
 */
#include "render/passes/ISFLayerTransform.h"

#include "platform/coding/JsonSchema.h"
#include "render/gpu/GPUBuffer.h"
#include "render/isf/ISFScene.h"
#include "render/wrapper/ISFSceneWrapper.h"

namespace qv {

ISFLayerTransform::ISFLayerTransform()
    : sceneWrapper (std::make_shared<ISFSceneWrapper> ("Transform"))
{
}

ISFLayerTransform::~ISFLayerTransform() = default;

std::shared_ptr<FrameBuffer> ISFLayerTransform::render (std::shared_ptr<FrameBuffer> input, const TrackModulation* track,
                                                        const RenderProject& project, const RenderSize& size)
{
    // Comes before the input is set, so the scene has its image already on the frame that makes
    // it.
    sceneWrapper->loadScene (project);

    // Set also when absent, so that no frame of an earlier call shows.
    if (auto* scene = sceneWrapper->scene())
        scene->setFilterInputImageBuffer (std::dynamic_pointer_cast<GPUBuffer> (input));

    sceneWrapper->pushParameters (track, project, input);
    return sceneWrapper->renderScene (size, 0.0);
}

//==============================================================================
Json JsonCoder<ISFLayerTransform>::encode (const ISFLayerTransform& transform)
{
    Json object = Json::object();
    try
    {
        object["wrapper"] = JsonCoder<ISFSceneWrapper>::encode (*transform.sceneWrapper);
    }
    catch (const EncodingError& error)
    {
        throw error.within (std::string ("wrapper"));
    }
    return object;
}

void JsonCoder<ISFLayerTransform>::decodeInto (ISFLayerTransform& transform, const Json& json, const CodingPath& path)
{
    requireObject (json, path);

    decodeGuarded<JsonCoder<ISFLayerTransform>> (path, [&] {
        // When decodeMember throws, the assignment never happens and the old wrapper stays in
        // place.
        transform.sceneWrapper = decodeMember<std::shared_ptr<ISFSceneWrapper>> (json, "wrapper", path);
    });
}

} // namespace qv
