#include "values/TextureValue.h"

#include "platform/Console.h"
#include "platform/coding/JsonSchema.h"
#include "platform/dispatch/RenderQueue.h"
#include "values/QuorvelaTextureManager.h"

#include <functional>

namespace qv {

TextureValue::TextureValue (TextureSource source)
    : selection (source),
      // Nothing else can see the value yet, so the render side starts equal to the selection.
      renderSelection (source)
{
}

void TextureValue::setSelectedSource (TextureSource source)
{
    selection.set (source);

    if (auto listener = delegate.lock())
        listener->textureSourceDidChange();

    // Never waits: the main thread must not block on a frame in progress.
    renderQueue().async ([weak = weak_from_this(), source] {
        if (auto self = weak.lock())
            self->renderSelection = source;
    });
}

std::shared_ptr<FrameBuffer> TextureValue::resolveTexture (const std::shared_ptr<FrameBuffer>& input) const
{
    if (const auto* track = std::get_if<Uuid> (&renderSelection))
        return QuorvelaTextureManager::shared().lastFrame (*track);
    return input;
}

std::size_t TextureValue::hashValue() const noexcept
{
    return std::hash<Uuid> {} (identity);
}

std::string describe (const TextureValue::TextureSource& source)
{
    if (const auto* track = std::get_if<Uuid> (&source))
        return "track(" + track->toString() + ")";
    return "inputTexture";
}

//==============================================================================
Json JsonCoder<TextureValue>::encode (const TextureValue& value)
{
    Json object = Json::object();
    object["selected_source"] = JsonCoder<TextureValue::TextureSource>::encode (value.selectedSource().get());
    return object;
}

void JsonCoder<TextureValue>::decodeInto (TextureValue& value, const Json& json, const CodingPath& path)
{
    // A value that is no object reaches the caller unwrapped.
    requireObject (json, path);

    const auto source = decodeGuarded<JsonCoder<TextureValue>> (path, [&] {
        return decodeMember<TextureValue::TextureSource> (json, "selected_source", path);
    });

    value.setSelectedSource (source);
    consoleLine ("SAVED SOURCE " + describe (source));
}

} // namespace qv
