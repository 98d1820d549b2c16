/*
 * Holds one chain item as a kind plus a shared payload, and gives all kinds a common name, scene,
 * hash, equality and JSON form. The factories set kind and payload together, the typed accessors
 * look the payload up, and the other methods switch on the kind and rely on that pairing. Text,
 * mask and the kinds handled under default can hold either a live source or a KeptSourcePayload
 * with the raw record, so those branches test for the live form first. Decoding picks the form and
 * encoding writes either one under the same case name.
 */
#include "render/chain/ISFRenderWrapper.h"

#include "platform/Hashing.h"
#include "platform/coding/EnumCoding.h"
#include "render/chain/KeptSourcePayload.h"
#include "render/chain/LayerSource.h"
#include "render/chain/TextureRenderer.h"
#include "render/chain/VideoEffect.h"
#include "render/passes/ISFFeedback.h"
#include "render/passes/ISFLayerTransform.h"
#include "render/wrapper/ISFSceneWrapper.h"
#include "sources/generated/MaskRenderer.h"
#include "sources/generated/TextRenderer.h"

#include <functional>
#include <string_view>

namespace qv {

namespace {

// Mixers read their "mask" records through the mask layer from the program's start on: this file
// is part of every program that reads chains.
[[maybe_unused]] const bool maskLayerInstalled = [] {
    // The installation runs as a side effect of initialising this constant; the lambda returns a
    // value only because the constant needs one.
    MixerMask::installDecoder (&MaskRenderer::decodeMixerMask);
    return true;
}();

// The source of a case, or null when its record cannot be read as one: the item then keeps the
// record as it is (its reader has said why on the console), so a file written by another build
// opens and saves without losing it.
template <class Source>
std::shared_ptr<Source> decodeSourceOrKeep (const Json& json, std::string_view caseName, const CodingPath& path)
{
    try
    {
        return decodeCasePayload<std::shared_ptr<Source>> (json, caseName, path);
    }
    catch (const DecodingError&)
    {
        // Reads the payload once more as plain Json and drops the result. If even that fails, the
        // case itself is malformed and the error goes to the caller; null therefore means that the
        // payload is there but its own reader refused it.
        decodeCasePayload<Json> (json, caseName, path);
        return nullptr;
    }
}

} // namespace

// The item must not be null: name(), hashValue() and the comparison dereference the payload of
// this kind without a check. The same holds for the scene, feedback and sampler factories below.
ISFRenderWrapper ISFRenderWrapper::effect (std::shared_ptr<VideoEffect> item)
{
    return { RendererKind::effect, std::move (item) };
}

ISFRenderWrapper ISFRenderWrapper::isf (std::shared_ptr<ISFSceneWrapper> scene)
{
    return { RendererKind::isf, std::move (scene) };
}

ISFRenderWrapper ISFRenderWrapper::feedback (std::shared_ptr<ISFFeedback> stage)
{
    return { RendererKind::feedback, std::move (stage) };
}

ISFRenderWrapper ISFRenderWrapper::textureSampler (std::shared_ptr<TextureRenderer> sampler)
{
    return { RendererKind::textureSampler, std::move (sampler) };
}

ISFRenderWrapper ISFRenderWrapper::textureResizer (std::shared_ptr<ISFLayerTransform> transform)
{
    return { RendererKind::textureResizer, std::move (transform) };
}

ISFRenderWrapper ISFRenderWrapper::keptSource (std::shared_ptr<KeptSourcePayload> source)
{
    // The payload knows which kind its record belonged to, so the wrapper keeps that kind although
    // it holds no live source. It is read before the next line moves the pointer away.
    const auto kind = source->kind();
    return { kind, std::move (source) };
}

ISFRenderWrapper ISFRenderWrapper::source (std::shared_ptr<LayerSource> source)
{
    // As with a kept source, the kind comes from the source itself, so the two cannot disagree.
    const auto kind = source->kind();
    return { kind, std::move (source) };
}

// These accessors lend a plain pointer that stays owned by the payload. They give null when the
// content is of another type, which is how the methods below tell a live source from a kept
// record.
VideoEffect* ISFRenderWrapper::nestedEffect() const noexcept { return payloadAs<VideoEffect>(); }
ISFSceneWrapper* ISFRenderWrapper::scene() const noexcept { return payloadAs<ISFSceneWrapper>(); }
ISFFeedback* ISFRenderWrapper::feedbackStage() const noexcept { return payloadAs<ISFFeedback>(); }
TextureRenderer* ISFRenderWrapper::sampler() const noexcept { return payloadAs<TextureRenderer>(); }
ISFLayerTransform* ISFRenderWrapper::resizer() const noexcept { return payloadAs<ISFLayerTransform>(); }
KeptSourcePayload* ISFRenderWrapper::keptSourcePayload() const noexcept { return payloadAs<KeptSourcePayload>(); }
LayerSource* ISFRenderWrapper::layerSource() const noexcept { return payloadAs<LayerSource>(); }

std::shared_ptr<LayerSource> ISFRenderWrapper::sharedLayerSource() const noexcept
{
    // Copies the shared pointer, so the caller can hold the source beyond the life of this
    // wrapper; layerSource() only lends it.
    const auto* held = std::get_if<std::shared_ptr<LayerSource>> (&content);
    return held != nullptr ? *held : nullptr;
}

TextRenderer* ISFRenderWrapper::textSource() const noexcept { return payloadAs<TextRenderer>(); }
MaskRenderer* ISFRenderWrapper::maskSource() const noexcept { return payloadAs<MaskRenderer>(); }

// The mask kind covers two contents: the live renderer set here, or a kept record that came in
// through keptSource. Test maskSource() before relying on the renderer; text works the same way.
ISFRenderWrapper ISFRenderWrapper::mask (std::shared_ptr<MaskRenderer> source)
{
    return { RendererKind::mask, std::move (source) };
}

ISFRenderWrapper ISFRenderWrapper::text (std::shared_ptr<TextRenderer> source)
{
    return { RendererKind::text, std::move (source) };
}

std::string ISFRenderWrapper::name() const
{
    switch (rendererKind)
    {
        case RendererKind::effect: return nestedEffect()->renderer().get().name();
        case RendererKind::isf: return scene()->name();
        case RendererKind::feedback: return "Feedback";
        case RendererKind::textureSampler:
        case RendererKind::textureResizer: return "Track Input Texture";
        case RendererKind::empty: return "Empty";
        case RendererKind::text:
            // Only a live source has a text to show; a kept record supplies a name of its own.
            if (const auto* source = textSource())
                return "Text - " + source->text();
            return keptSourcePayload()->name();
        // The fixed name serves a live mask and a kept record alike, so the content need not be
        // looked at.
        case RendererKind::mask: return "Mask";
        default: return layerSource() != nullptr ? layerSource()->name() : keptSourcePayload()->name();
    }
}

std::shared_ptr<ISFSceneWrapper> ISFRenderWrapper::sceneWrapper() const
{
    switch (rendererKind)
    {
        // Passes the question on to the nested effect's own renderer, so the scene found may lie
        // more than one level down.
        case RendererKind::effect: return nestedEffect()->renderer().get().sceneWrapper();
        // std::get copies the shared pointer, so the result shares ownership of the scene, which
        // scene() would not give. It relies on this kind being paired with a scene, as the isf
        // factory does.
        case RendererKind::isf: return std::get<std::shared_ptr<ISFSceneWrapper>> (content);
        case RendererKind::feedback: return feedbackStage()->isfWrapper();
        case RendererKind::textureResizer: return resizer()->wrapper();
        default:
            // Samplers and the empty item come here too. The result is null unless there is a
            // layer source and that source has a layer transform.
            if (const auto* source = layerSource())
                if (const auto transform = source->layerTransform())
                    return transform->wrapper();
            return nullptr;
    }
}

// Has to agree with operator==: wrappers that compare equal must give the same hash, so change the
// two together. The reverse need not hold: a scene and a feedback stage around that same scene
// hash alike, yet differ by kind.
std::size_t ISFRenderWrapper::hashValue() const noexcept
{
    switch (rendererKind)
    {
        case RendererKind::effect: return nestedEffect()->hashValue();
        case RendererKind::isf: return std::hash<Uuid> {} (scene()->id());
        case RendererKind::feedback: return std::hash<Uuid> {} (feedbackStage()->isfWrapper()->id());
        case RendererKind::textureSampler: return sampler()->hashValue();
        // All resizers compare equal whatever transform they hold, so their hash must be a
        // constant and cannot draw on the transform.
        case RendererKind::textureResizer: return std::hash<std::string_view> {} ("resize");
        case RendererKind::empty: return std::hash<std::string_view> {} ("empty");
        case RendererKind::text:
            if (const auto* source = textSource())
                return std::hash<Uuid> {} (source->id());
            return keptSourcePayload()->hashValue();
        case RendererKind::mask:
            if (const auto* source = maskSource())
                return std::hash<Uuid> {} (source->id());
            return keptSourcePayload()->hashValue();
        default: return layerSource() != nullptr ? layerSource()->hashValue() : keptSourcePayload()->hashValue();
    }
}

bool ISFRenderWrapper::operator== (const ISFRenderWrapper& other) const noexcept
{
    // Comparing kinds first lets the cases below use the same accessor on both sides without
    // checking the other wrapper's kind.
    if (rendererKind != other.rendererKind)
        return false;
    switch (rendererKind)
    {
        case RendererKind::effect: return *nestedEffect() == *other.nestedEffect();
        case RendererKind::isf: return scene()->id() == other.scene()->id();
        case RendererKind::feedback: return feedbackStage()->isfWrapper()->id() == other.feedbackStage()->isfWrapper()->id();
        case RendererKind::textureSampler: return *sampler() == *other.sampler();
        // Neither kind has an identity of its own here: two resizers are equal even when their
        // transforms differ.
        case RendererKind::textureResizer:
        case RendererKind::empty: return true;
        case RendererKind::text:
            // If either side is live, both must be, so a live text never equals a kept text
            // record. sameIdentity is reached only when both are kept, which makes its two
            // dereferences valid. The mask and default branches follow the same pattern.
            if (textSource() != nullptr || other.textSource() != nullptr)
                return textSource() != nullptr && other.textSource() != nullptr
                    && textSource()->id() == other.textSource()->id();
            return keptSourcePayload()->sameIdentity (*other.keptSourcePayload());
        case RendererKind::mask:
            if (maskSource() != nullptr || other.maskSource() != nullptr)
                return maskSource() != nullptr && other.maskSource() != nullptr && *maskSource() == *other.maskSource();
            return keptSourcePayload()->sameIdentity (*other.keptSourcePayload());
        default:
            if (layerSource() != nullptr || other.layerSource() != nullptr)
                return layerSource() != nullptr && other.layerSource() != nullptr
                    && layerSource()->sameIdentity (*other.layerSource());
            return keptSourcePayload()->sameIdentity (*other.keptSourcePayload());
    }
}

//==============================================================================
Json JsonCoder<ISFRenderWrapper>::encode (const ISFRenderWrapper& wrapper)
{
    // The record is an object with the case name as its one key, holding an object with the
    // payload under "_0". Decoding looks the kind up by that name, so renaming a case would make
    // existing files unreadable.
    const auto caseName = nameOf (wrapper.rendererKind);
    switch (wrapper.rendererKind)
    {
        case RendererKind::effect: return encodeCase (caseName, *wrapper.nestedEffect());
        case RendererKind::isf: return encodeCase (caseName, *wrapper.scene());
        case RendererKind::feedback: return encodeCase (caseName, *wrapper.feedbackStage());
        case RendererKind::textureSampler: return encodeCase (caseName, *wrapper.sampler());
        case RendererKind::textureResizer: return encodeCase (caseName, *wrapper.resizer());
        case RendererKind::empty: return encodeCase (caseName);
        case RendererKind::text:
            // With no live source the switch is left by break, and the code at the end writes the
            // kept record.
            if (const auto* source = wrapper.textSource())
                return encodeCase (caseName, *source);
            break;
        case RendererKind::mask:
            if (const auto* source = wrapper.maskSource())
                return encodeCase (caseName, *source);
            break;
        default:
        {
            if (const auto* source = wrapper.layerSource())
            {
                // The source encodes itself through its own encode(), so the two nested objects
                // are built by hand here. They must keep the "_0" form that decode uses for the
                // payload path.
                Json caseObject = Json::object();
                try
                {
                    caseObject["_0"] = source->encode();
                }
                catch (const EncodingError& error)
                {
                    // Adds the case name to the error, so its place in the record is not lost on
                    // the way up.
                    throw error.within (std::string (caseName));
                }
                Json object = Json::object();
                object[std::string (caseName)] = std::move (caseObject);
                return object;
            }
            break;
        }
    }

    // A source kept as its record writes the record back unchanged.
    Json caseObject = Json::object();
    // Only kinds whose live source was not found get here, so the content must be a kept record.
    caseObject["_0"] = wrapper.keptSourcePayload()->record();
    Json object = Json::object();
    object[std::string (caseName)] = std::move (caseObject);
    return object;
}

ISFRenderWrapper JsonCoder<ISFRenderWrapper>::decode (const Json& json, const CodingPath& path)
{
    // The index is a position in rendererKindNames, and the cast turns it straight into a kind.
    // The names must therefore stay in the order of the enumerators.
    const auto index = decodeCaseIndex (json, rendererKindNames, path);
    const auto kind = static_cast<RendererKind> (index);
    const auto caseName = nameOf (kind);

    switch (kind)
    {
        // The check comes before the payload is read, so it stops the recursion and not just its
        // result. With a limit of 3, effects that have 0, 1 or 2 effects above them pass, and one
        // with 3 above it throws.
        case RendererKind::effect:
            // The "effect" cases on the way here count the chain items this one sits inside.
            if (path.countOf (nameOf (RendererKind::effect)) >= static_cast<std::size_t> (ISFRenderWrapper::maxNestingDepth))
                throw DecodingError::dataCorrupted (path, "Chain items are nested more than "
                                                              + std::to_string (ISFRenderWrapper::maxNestingDepth)
                                                              + " levels deep.");
            return ISFRenderWrapper::effect (decodeCasePayload<std::shared_ptr<VideoEffect>> (json, caseName, path));
        case RendererKind::isf:
            return ISFRenderWrapper::isf (decodeCasePayload<std::shared_ptr<ISFSceneWrapper>> (json, caseName, path));
        case RendererKind::feedback:
            return ISFRenderWrapper::feedback (decodeCasePayload<std::shared_ptr<ISFFeedback>> (json, caseName, path));
        case RendererKind::textureSampler:
            return ISFRenderWrapper::textureSampler (
                decodeCasePayload<std::shared_ptr<TextureRenderer>> (json, caseName, path));
        case RendererKind::textureResizer:
            return ISFRenderWrapper::textureResizer (
                decodeCasePayload<std::shared_ptr<ISFLayerTransform>> (json, caseName, path));
        case RendererKind::empty:
            return ISFRenderWrapper::empty();
        case RendererKind::text:
            // A null result leaves the switch, and the last return stores the raw record under the
            // text kind.
            if (auto source = decodeSourceOrKeep<TextRenderer> (json, caseName, path))
                return ISFRenderWrapper::text (std::move (source));
            break;
        case RendererKind::mask:
            if (auto source = decodeSourceOrKeep<MaskRenderer> (json, caseName, path))
                return ISFRenderWrapper::mask (std::move (source));
            break;
        default:
        {
            // A kind without a decoder skips this block and is kept as its raw record.
            if (const auto decoder = layerSourceDecoder (kind))
            {
                // Read outside the try below, so a case without a readable payload fails for
                // scenes as well and is not kept.
                const auto payload = decodeCasePayload<Json> (json, caseName, path);
                // The decoder receives only the payload, so the path is extended by hand to let
                // its errors name the full place in the file.
                const auto payloadPath = path.child (caseName).child ("_0");
                // For the other kinds with a decoder a DecodingError goes to the caller and ends
                // the read; in this branch only scn3d falls back to a kept record.
                if (kind != RendererKind::scn3d)
                    return ISFRenderWrapper::source (decoder (payload, payloadPath));
                // Scene records that cannot be read as scenes are kept as they were read, as text
                // and mask records are, so files written in other forms open and save unchanged.
                try
                {
                    // A DecodingError thrown here meets the empty handler, and control goes on to
                    // the last return. Other exceptions still leave the function.
                    return ISFRenderWrapper::source (decoder (payload, payloadPath));
                }
                catch (const DecodingError&)
                {
                }
            }
            break;
        }
    }
    // Reached by text, mask and scene records that their readers refused, and by kinds without a
    // decoder. The kind is stored with the record so that encode can write it back under the same
    // case name.
    return ISFRenderWrapper::keptSource (
        std::make_shared<KeptSourcePayload> (kind, decodeCasePayload<Json> (json, caseName, path)));
}

} // namespace qv
