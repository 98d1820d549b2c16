#pragma once

#include "platform/coding/JsonCoder.h"

#include <optional>
#include <string>
#include <vector>

namespace qv {

// One shader of the online ISF library as the shader-sharing site describes it. Only the fields
// the engine uses are read; the record's JSON object is kept whole, so writing it back loses
// nothing the site or a project file held. Immutable once made; any thread.
class ISFShaderResponse
{
public:
    // The site's identifier; its first characters go into the shader's file names.
    const std::string& id() const noexcept { return identifier; }
    // The display name, and the start of the file names.
    const std::string& title() const noexcept { return name; }
    // The ISF fragment source, written as the ".fs" file.
    const std::string& rawFragmentSource() const noexcept { return fragment; }
    // The vertex source, written as the ".vs" file when it holds enough to be one.
    const std::string& rawVertexSource() const noexcept { return vertex; }

    // What the shader library lists and sorts by. Read when present with the right type; a record
    // from a project file may hold none of them.
    const std::string& createdAt() const noexcept { return created; }
    const std::optional<std::string>& thumbnailCloudinaryId() const noexcept { return thumbnailId; }
    // "filter" or "generator" as the site gives it; none when absent.
    const std::optional<std::string>& shaderType() const noexcept { return type; }
    const std::vector<std::string>& publicCategories() const noexcept { return publicNames; }
    const std::vector<std::string>& privateCategories() const noexcept { return privateNames; }

    // Identity is the site's identifier alone.
    bool operator== (const ISFShaderResponse& other) const noexcept { return identifier == other.identifier; }

    // The whole record as it was read.
    const Json& record() const noexcept { return json; }

private:
    friend struct JsonCoder<ISFShaderResponse>;

    std::string identifier;
    std::string name;
    std::string fragment;
    std::string vertex;
    std::string created;
    std::optional<std::string> thumbnailId;
    std::optional<std::string> type;
    std::vector<std::string> publicNames;
    std::vector<std::string> privateNames;
    Json json = Json::object();
};

// The record's own camelCase object. "id", "title", "rawFragmentSource" and "rawVertexSource" are
// required strings; the listing members are read when they have their type; every other member is kept as it is and written back unchanged.
template <>
struct JsonCoder<ISFShaderResponse>
{
    static Json encode (const ISFShaderResponse& shader) { return shader.json; }
    static ISFShaderResponse decode (const Json& json, const CodingPath& path);
};

} // namespace qv
