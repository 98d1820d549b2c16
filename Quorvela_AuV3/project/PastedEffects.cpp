#include "project/PastedEffects.h"

#include "platform/coding/JsonCoder.h"
#include "render/chain/VideoEffect.h"

#include <exception>

namespace qv {

namespace {

// A clipboard holds a few items; a chain of the deepest nesting fits well inside.
constexpr JsonLimits pasteLimits { 16u * 1024u * 1024u, JsonLimits {}.maxDepth };

} // namespace

void PastedEffects::renewIdentifiers (VideoEffect& item)
{
    // A loop, not a recursion: the nesting may be as deep as a record allows.
    for (VideoEffect* each = &item; each != nullptr;)
    {
        each->setId (Uuid::random());
        const auto renderer = each->renderer().get();
        each = renderer.kind() == RendererKind::effect ? renderer.nestedEffect() : nullptr;
    }
}

Result<std::vector<std::shared_ptr<VideoEffect>>, std::string> PastedEffects::read (std::string_view text)
{
    std::vector<std::shared_ptr<VideoEffect>> items;
    try
    {
        const Json json = parseJson (text, pasteLimits);
        if (json.is_array() && json.size() > maxItems)
            return failure ("A paste takes at most " + std::to_string (maxItems) + " items.");
        if (json.is_array())
            for (const auto& record : json)
                items.push_back (fromJson<std::shared_ptr<VideoEffect>> (record));
        else
            items.push_back (fromJson<std::shared_ptr<VideoEffect>> (json));
    }
    catch (const std::bad_alloc&)
    {
        throw;
    }
    catch (const std::exception& error)
    {
        return failure (std::string (error.what()));
    }

    for (const auto& item : items)
        renewIdentifiers (*item);
    return items;
}

} // namespace qv
