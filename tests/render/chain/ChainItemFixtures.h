/*
 * Supplies the pieces that chain item tests share: a project to render with, JSON records of
 * sources, and wrappers and items built from them. sourceRecord() feeds keptSource(), which packs
 * the record into a payload, and itemAround() puts any wrapper into a chain item.
 * everyKindOfWrapper() combines these with real shader, text and mask objects, so that tests can
 * walk through the kinds by index.
 */
#pragma once

#include "platform/coding/JsonCoder.h"
#include "render/chain/ISFRenderWrapper.h"
#include "render/chain/KeptSourcePayload.h"
#include "render/chain/TextureRenderer.h"
#include "render/chain/VideoEffect.h"
#include "render/gpu/ISFRenderKit.h"
#include "render/gpu/RenderProject.h"
#include "render/passes/ISFFeedback.h"
#include "render/passes/ISFLayerTransform.h"
#include "render/wrapper/ISFSceneWrapper.h"
#include "sources/generated/MaskRenderer.h"
#include "sources/generated/TextRenderer.h"
#include "values/GlobalTime.h"
#include "values/ManualModSources.h"

#include <memory>
#include <string>

namespace qv::test {

// A kept source's record with members of every JSON kind, as a later build of the source writes it.
// A project for chain items without the project model: a clock, macros and the process's GPU kit.
class ChainTestProject final : public RenderProject
{
public:
    const GlobalTime& clock() const override { return time; }
    const ManualModSources& modSources() const override { return macros; }
    const ISFRenderKit& renderKit() const override { return kit; }

    // Public so that a test can set them directly; the overrides return references to these
    // members, which stay valid as long as the project does.
    GlobalTime time;
    ManualModSources macros;
    ISFRenderKit kit;
};

// The id is spliced into the JSON text unescaped, so it must not hold quotes or backslashes. It
// need not be a UUID for the parse to succeed.
inline Json sourceRecord (const std::string& id)
{
    return Json::parse (R"({
        "id": ")" + id + R"(",
        "name": "Clip at night",
        "text": "Hello",
        "url": "file:///media/clip.mov",
        "layer_transform": { "wrapper": { "parameters": [], "isf_source": { "bundled": { "_0": "Transform" } } } },
        "speed": 1.5, "loops": true, "frames": [1, 2, 3], "nothing": null,
        "future_member": { "deeper": { "list": [ { "a": "b" } ] } }
    })");
}

// The default id is fixed, so two calls with the same kind give separate payload objects with
// equal records. The equality tests rely on that to tell comparison by content from comparison by
// identity.
inline ISFRenderWrapper keptSource (RendererKind kind, const std::string& id = "6F9619FF-8B86-D011-B42D-00C04FC964FF")
{
    return ISFRenderWrapper::keptSource (std::make_shared<KeptSourcePayload> (kind, sourceRecord (id)));
}

inline std::shared_ptr<VideoEffect> itemAround (ISFRenderWrapper renderer)
{
    return std::make_shared<VideoEffect> (std::move (renderer));
}

// One wrapper of each of the fourteen kinds, in declaration order.
inline std::vector<ISFRenderWrapper> everyKindOfWrapper()
{
    // The order must match rendererKindNames, because a test pairs the two by index; a new kind
    // has to be inserted at the same place in both.
    return {
        ISFRenderWrapper::effect (itemAround (ISFRenderWrapper::isf (std::make_shared<ISFSceneWrapper> ("Transform")))),
        keptSource (RendererKind::gif),
        keptSource (RendererKind::externalVideo),
        ISFRenderWrapper::isf (std::make_shared<ISFSceneWrapper> ("Transform")),
        keptSource (RendererKind::image),
        ISFRenderWrapper::feedback (std::make_shared<ISFFeedback>()),
        ISFRenderWrapper::text (TextRenderer::create()),
        ISFRenderWrapper::mask (MaskRenderer::create()),
        ISFRenderWrapper::textureSampler (std::make_shared<TextureRenderer>()),
        ISFRenderWrapper::textureResizer (std::make_shared<ISFLayerTransform>()),
        keptSource (RendererKind::scn3d),
        keptSource (RendererKind::camera),
        keptSource (RendererKind::syphon),
        ISFRenderWrapper::empty(),
    };
}

} // namespace qv::test
