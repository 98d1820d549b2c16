/*
 * Turns shader fixtures into the JSON text that a test can serve as the shader site's answer. A
 * test changes only the fields it cares about, and siteAnswer() passes each fixture through
 * shaderRecord() and lists the results in order under "shaders".
 */
#pragma once

// Shader records and answers of the shader site, written in the tests.

#include "platform/coding/Json.h"

#include <string>
#include <vector>

namespace qv::test {

struct ShaderFixture
{
    // The id and title have no default text, so two fixtures left as they are share the same empty
    // id.
    std::string id;
    std::string title;
    std::string createdAt = "2023-01-01T00:00:00Z";
    std::string shaderType = "generator"; // "" for none
    std::vector<std::string> publicCategories;
    std::vector<std::string> privateCategories;
    std::string fragment = "/*{\"INPUTS\": []}*/\nvoid main() { gl_FragColor = vec4(1.0); }\n";
};

// A filter's fragment source: its leading comment declares an image input.
inline std::string filterSource()
{
    return "/*{\n  \"INPUTS\": [\n    {\"NAME\": \"inputImage\", \"TYPE\" :\n \"image\"}\n  ]\n}*/\n"
           "void main() { gl_FragColor = IMG_THIS_PIXEL(inputImage); }\n";
}

inline Json shaderRecord (const ShaderFixture& shader)
{
    Json record = Json::object();
    record["id"] = shader.id;
    record["createdAt"] = shader.createdAt;
    record["title"] = shader.title;
    record["thumbnailCloudinaryId"] = nullptr;
    // An empty type leaves the key out instead of writing an empty string, so a reader meets a
    // record without "shaderType".
    if (! shader.shaderType.empty())
        record["shaderType"] = shader.shaderType;
    record["publicCategories"] = shader.publicCategories;
    record["privateCategories"] = shader.privateCategories;
    record["rawFragmentSource"] = shader.fragment;
    record["rawVertexSource"] = "";
    return record;
}

inline std::string siteAnswer (const std::vector<ShaderFixture>& shaders)
{
    Json list = Json::array();
    for (const auto& shader : shaders)
        list.push_back (shaderRecord (shader));
    Json answer = Json::object();
    answer["shaders"] = std::move (list);
    return answer.dump();
}

} // namespace qv::test
