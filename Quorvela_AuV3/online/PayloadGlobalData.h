#pragma once

#include "platform/coding/JsonSchema.h"

#include <optional>
#include <string>

namespace qv {

// The online service's global data: the newest and the oldest supported version of the
// program, where its update package lies and the notes shown with it. Every field may be
// absent. A plain value.
struct PayloadGlobalData
{
    std::optional<std::string> latestVersionString;
    std::optional<std::string> minVersionString;
    std::optional<std::string> packageUrl;
    std::optional<std::string> releaseNotes;

    bool operator== (const PayloadGlobalData&) const = default;
};

} // namespace qv

// The service's own camelCase keys, each optional.
template <>
struct qv::JsonSchema<qv::PayloadGlobalData>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for PayloadGlobalData";
    static constexpr auto keys = std::tuple {
        qv::optionalKey ("latestVersionString", &qv::PayloadGlobalData::latestVersionString),
        qv::optionalKey ("minVersionString", &qv::PayloadGlobalData::minVersionString),
        qv::optionalKey ("packageUrl", &qv::PayloadGlobalData::packageUrl),
        qv::optionalKey ("releaseNotes", &qv::PayloadGlobalData::releaseNotes),
    };
};
