#include "project/Chain.h"

#include "render/chain/ISFRenderWrapper.h"
#include "render/chain/VideoEffect.h"

#include "platform/coding/JsonListBounds.h"
#include "platform/coding/JsonSchema.h"
#include "project/RecordBounds.h"

namespace qv {

namespace {

// A key whose absence, null or unreadable value leaves the default: the items after the
// feedback and the feedback flag were added to the record late and may be anything in old files.
template <class V>
std::optional<V> decodeOrDefault (const Json& object, std::string_view key, const CodingPath& path)
{
    try
    {
        return decodeMemberIfPresent<V> (object, key, path);
    }
    catch (const DecodingError&)
    {
        return std::nullopt;
    }
}

// Older files kept the chain's first item apart: "layer_source" as a renderer whose item case
// is the item (other cases are read and dropped), or, without it, "layer" as the item itself.
std::shared_ptr<VideoEffect> decodeLegacyLayer (const Json& object, const CodingPath& path)
{
    if (const auto source = decodeMemberIfPresent<ISFRenderWrapper> (object, "layer_source", path))
    {
        if (source->kind() == RendererKind::effect && source->nestedEffect() != nullptr)
            return source->nestedEffect()->shared_from_this();
        return nullptr;
    }
    if (auto layer = decodeMemberIfPresent<std::shared_ptr<VideoEffect>> (object, "layer", path))
        return std::move (*layer);
    return nullptr;
}

} // namespace

Json JsonCoder<Chain>::encode (const Chain& chain)
{
    Json object = Json::object();
    object["is_feedback"] = chain.feedbackOn.get();
    const auto encodeList = [&object] (const char* key, const Chain::EffectList& items) {
        try
        {
            object[key] = JsonCoder<Chain::EffectList>::encode (items);
        }
        catch (const EncodingError& error)
        {
            throw error.within (std::string (key));
        }
    };
    encodeList ("video_effects", chain.effects.get());
    encodeList ("post_feedback", chain.afterFeedback.get());
    object["name"] = chain.chainName.get();
    object["id"] = JsonCoder<Uuid>::encode (chain.identity);
    return object;
}

void JsonCoder<Chain>::decodeInto (Chain& chain, const Json& json, const CodingPath& path)
{
    requireObject (json, path);
    decodeGuarded<JsonCoder<Chain>> (path, [&] {
        const auto bound = "A chain holds at most " + std::to_string (recordBounds::itemsPerList) + " items";
        requireArrayAtMost (json, "video_effects", path, recordBounds::itemsPerList, bound);
        auto items = decodeMember<Chain::EffectList> (json, "video_effects", path);
        auto name = decodeMember<std::string> (json, "name", path);
        if (auto first = decodeLegacyLayer (json, path))
        {
            items.insert (items.begin(), std::move (first));
            requireCountAtMost (items.size(), path.child ("video_effects"), recordBounds::itemsPerList, bound);
        }
        // Unlike the rest of this optional list, its length is no value to fall back from.
        requireArrayAtMost (json, "post_feedback", path, recordBounds::itemsPerList, bound + " after its feedback");
        auto post = decodeOrDefault<Chain::EffectList> (json, "post_feedback", path).value_or (Chain::EffectList {});
        const bool feedback = decodeOrDefault<bool> (json, "is_feedback", path).value_or (false);
        const auto identity = decodeMemberIfPresent<Uuid> (json, "id", path).value_or (Uuid::random());

        // Everything read: only now does the chain change.
        chain.effects = std::move (items);
        chain.chainName = std::move (name);
        chain.afterFeedback = std::move (post);
        chain.setFeedback (feedback);
        chain.setId (identity);
        chain.setRunning (false);
    });
}

} // namespace qv
