#pragma once

#include "platform/coding/JsonSchema.h"

#include <string>

namespace qv {

// Where a project was last saved or opened from: its name, its address as URL text and its path.
// A plain value.
struct ProjectSaveData
{
    std::string name;
    std::string url;
    std::string path;

    bool operator== (const ProjectSaveData&) const = default;
};

} // namespace qv

// {"name", "url", "path"}, all required.
template <>
struct qv::JsonSchema<qv::ProjectSaveData>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for ProjectSaveData";
    static constexpr auto keys = std::tuple {
        qv::key ("name", &qv::ProjectSaveData::name),
        qv::key ("url", &qv::ProjectSaveData::url),
        qv::key ("path", &qv::ProjectSaveData::path),
    };
};
