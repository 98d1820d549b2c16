/*
 * Reads a shader record in two tiers. The four members taken with decodeMember are required, while
 * the listing members go through textMember and textList, which answer an absent or wrongly typed
 * member with none or an empty list instead of an error. The whole object is copied in as well,
 * and that copy is what encode gives back.
 */
#include "render/wrapper/ISFShaderResponse.h"

namespace qv {

namespace {

std::optional<std::string> textMember (const Json& json, const char* key)
{
    const auto found = json.find (key);
    if (found == json.end() || ! found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

std::vector<std::string> textList (const Json& json, const char* key)
{
    std::vector<std::string> names;
    const auto found = json.find (key);
    if (found == json.end() || ! found->is_array())
        return names;
    // Elements that are not strings are dropped and the others keep their order: ["a", 3, "b"]
    // gives "a" and "b".
    for (const auto& each : *found)
        if (each.is_string())
            names.push_back (each.get<std::string>());
    return names;
}

} // namespace

ISFShaderResponse JsonCoder<ISFShaderResponse>::decode (const Json& json, const CodingPath& path)
{
    requireObject (json, path);
    ISFShaderResponse shader;
    shader.identifier = decodeMember<std::string> (json, "id", path);
    shader.name = decodeMember<std::string> (json, "title", path);
    shader.fragment = decodeMember<std::string> (json, "rawFragmentSource", path);
    shader.vertex = decodeMember<std::string> (json, "rawVertexSource", path);
    shader.created = textMember (json, "createdAt").value_or ("");
    shader.thumbnailId = textMember (json, "thumbnailCloudinaryId");
    shader.type = textMember (json, "shaderType");
    shader.publicNames = textList (json, "publicCategories");
    shader.privateNames = textList (json, "privateCategories");
    shader.json = json;
    return shader;
}

} // namespace qv
