#pragma once

#include "platform/coding/JsonCoder.h"
#include "render/chain/RendererKind.h"

#include <cstddef>
#include <memory>
#include <string>
#include <variant>

namespace qv {

class ISFFeedback;
class ISFLayerTransform;
class ISFSceneWrapper;
class KeptSourcePayload;
class LayerSource;
class MaskRenderer;
class TextRenderer;
class TextureRenderer;
class VideoEffect;

// What produces the frames of a chain item: a nested item, a source, a shader scene, a feedback
// pass, a texture sampler, a texture resizer or nothing. An immutable value; copies share the
// payload object, whose own thread rules hold.
class ISFRenderWrapper
{
public:
    // Chain items wrapped in each other deeper than this are refused when read. Deep enough for
    // any chain a person builds by nesting effects, and shallow enough that reading, writing,
    // hashing, comparing and rendering such a chain, which recurse once per level, stay well
    // inside the stack of the main and render threads.
    static constexpr int maxNestingDepth = 256;
    // A nested item takes three JSON levels ({"renderer": {"effect": {"_0": item}}}); the
    // parser's own bound leaves room for those and for the records around and inside the items.
    static constexpr std::size_t jsonLevelsPerNestedItem = 3;
    static_assert (JsonLimits {}.maxDepth >= jsonLevelsPerNestedItem * maxNestingDepth + 128,
                   "a document holding the deepest chain the decoder takes parses");

    // The empty kind.
    ISFRenderWrapper() = default;

    static ISFRenderWrapper effect (std::shared_ptr<VideoEffect> item);
    static ISFRenderWrapper isf (std::shared_ptr<ISFSceneWrapper> scene);
    static ISFRenderWrapper feedback (std::shared_ptr<ISFFeedback> stage);
    static ISFRenderWrapper textureSampler (std::shared_ptr<TextureRenderer> sampler);
    static ISFRenderWrapper textureResizer (std::shared_ptr<ISFLayerTransform> transform);
    // A source kind kept as its record; the payload's kind is the wrapper's.
    static ISFRenderWrapper keptSource (std::shared_ptr<KeptSourcePayload> source);
    // A source that renders; the wrapper's kind is the source's.
    static ISFRenderWrapper source (std::shared_ptr<LayerSource> source);
    static ISFRenderWrapper text (std::shared_ptr<TextRenderer> source);
    static ISFRenderWrapper mask (std::shared_ptr<MaskRenderer> source);
    static ISFRenderWrapper empty() { return {}; }

    RendererKind kind() const noexcept { return rendererKind; }

    // The payload of the kind, or null for any other kind.
    VideoEffect* nestedEffect() const noexcept;
    ISFSceneWrapper* scene() const noexcept;
    ISFFeedback* feedbackStage() const noexcept;
    TextureRenderer* sampler() const noexcept;
    ISFLayerTransform* resizer() const noexcept;
    KeptSourcePayload* keptSourcePayload() const noexcept;
    LayerSource* layerSource() const noexcept;
    // The source as a shared object, or null.
    std::shared_ptr<LayerSource> sharedLayerSource() const noexcept;
    TextRenderer* textSource() const noexcept;
    MaskRenderer* maskSource() const noexcept;

    // The name the editors show ("GIF", the shader's title, "Text - <text>" ...).
    std::string name() const;

    // The scene whose parameters belong to the item: a shader's own scene, the feedback and
    // resizer passes' scenes, a nested item's, a rendering source's layer transform; none for
    // samplers, empty items and the sources kept as records.
    std::shared_ptr<ISFSceneWrapper> sceneWrapper() const;

    // The payload's identity as each kind defines it; no kind tag is folded in.
    std::size_t hashValue() const noexcept;
    // Equal when the kinds agree and so does each part the hash feeds.
    bool operator== (const ISFRenderWrapper& other) const noexcept;

private:
    using Payload = std::variant<std::monostate, std::shared_ptr<VideoEffect>, std::shared_ptr<ISFSceneWrapper>,
                                 std::shared_ptr<ISFFeedback>, std::shared_ptr<TextureRenderer>,
                                 std::shared_ptr<ISFLayerTransform>, std::shared_ptr<KeptSourcePayload>,
                                 std::shared_ptr<LayerSource>, std::shared_ptr<TextRenderer>,
                                 std::shared_ptr<MaskRenderer>>;

    ISFRenderWrapper (RendererKind kind, Payload payload) : rendererKind (kind), content (std::move (payload)) {}

    template <class P>
    P* payloadAs() const noexcept
    {
        const auto* held = std::get_if<std::shared_ptr<P>> (&content);
        return held != nullptr ? held->get() : nullptr;
    }

    friend struct JsonCoder<ISFRenderWrapper>;

    RendererKind rendererKind = RendererKind::empty;
    Payload content;
};

// An object with exactly one member named after the kind: {"isf": {"_0": <scene>}}, {"empty": {}}.
// Members that name no kind are ignored; none or two fail with "Invalid number of keys found,
// expected one.". A source kind with an installed reader (LayerSource.h) decodes through it, any
// other is kept as its record. A nested item deeper than maxNestingDepth fails as corrupted data. Main thread.
template <>
struct JsonCoder<ISFRenderWrapper>
{
    static Json encode (const ISFRenderWrapper& wrapper);
    static ISFRenderWrapper decode (const Json& json, const CodingPath& path);
};

} // namespace qv
