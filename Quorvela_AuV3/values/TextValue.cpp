/*
 * Edits, hashes and codes a text that carries a saved id; an edit sets the text before it emits
 * the signal.
 */
#include "values/TextValue.h"

#include "platform/coding/JsonSchema.h"

#include <functional>

namespace qv {

void TextValue::editValue (std::string newText)
{
    text.set (std::move (newText));
    changed.emit();
}

std::size_t TextValue::hashValue() const noexcept
{
    // The id plays no part, so equal texts hash alike.
    return std::hash<std::string> {} (text.get());
}

//==============================================================================
Json JsonCoder<TextValue>::encode (const TextValue& value)
{
    Json object = Json::object();
    object["value"] = value.value().get();
    object["id"] = JsonCoder<Uuid>::encode (value.id());
    return object;
}

void JsonCoder<TextValue>::decodeInto (TextValue& value, const Json& json, const CodingPath& path)
{
    // A value that is no object reaches the caller unwrapped.
    requireObject (json, path);

    decodeGuarded<JsonCoder<TextValue>> (path, [&] {
        // Both members are decoded before either is stored, so a malformed id throws while the old
        // text is still in place. Without an id, the value keeps the identity it already has.
        auto text = decodeMember<std::string> (json, "value", path);
        const auto identity = decodeMemberIfPresent<Uuid> (json, "id", path);

        value.setValue (std::move (text));
        if (identity.has_value())
            value.identity = *identity;
    });
}

} // namespace qv
