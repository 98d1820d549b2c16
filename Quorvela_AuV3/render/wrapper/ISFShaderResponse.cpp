#include "render/wrapper/ISFShaderResponse.h"

namespace qv {

ISFShaderResponse JsonCoder<ISFShaderResponse>::decode (const Json& json, const CodingPath& path)
{
    requireObject (json, path);
    ISFShaderResponse shader;
    shader.identifier = decodeMember<std::string> (json, "id", path);
    shader.name = decodeMember<std::string> (json, "title", path);
    shader.fragment = decodeMember<std::string> (json, "rawFragmentSource", path);
    shader.vertex = decodeMember<std::string> (json, "rawVertexSource", path);
    shader.json = json;
    return shader;
}

} // namespace qv
