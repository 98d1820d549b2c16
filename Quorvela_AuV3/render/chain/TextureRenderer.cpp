/*
 * Builds samplers around a texture selection and converts that selection to and from JSON; the
 * constructors replace a null selection because parameter() and encode dereference it unchecked.
 */
#include "render/chain/TextureRenderer.h"

#include "values/TextureValue.h"

namespace qv {

TextureRenderer::TextureRenderer() : selection (std::make_shared<TextureValue>()) {}

TextureRenderer::TextureRenderer (std::shared_ptr<TextureValue> parameter) : selection (std::move (parameter))
{
    if (selection == nullptr)
        selection = std::make_shared<TextureValue>();
}

Json JsonCoder<TextureRenderer>::encode (const TextureRenderer& sampler)
{
    Json object = Json::object();
    object["parameter"] = JsonCoder<TextureValue>::encode (*sampler.selection);
    return object;
}

void JsonCoder<TextureRenderer>::decodeInto (TextureRenderer& sampler, const Json& json, const CodingPath& path)
{
    // Stands outside the try so that a non-object reaches the caller as an error, while a failure
    // inside it leaves the selection as it was.
    requireObject (json, path);
    try
    {
        if (auto parameter = decodeMemberIfPresent<std::shared_ptr<TextureValue>> (json, "parameter", path))
            sampler.selection = std::move (*parameter);
    }
    catch (const DecodingError&)
    {
        // A selection that cannot be read samples the chain's input, as a new sampler does.
    }
}

} // namespace qv
