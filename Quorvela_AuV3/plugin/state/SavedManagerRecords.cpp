#include "plugin/state/SavedManagerRecords.h"

#include "platform/coding/JsonSchema.h"
#include "values/AudioWaveFilter.h"

#include <algorithm>
#include <cstdint>

namespace qv {

namespace {

// The fresh analyser's bands: low below 0.25 of the spectrum, high above 0.6.
Json freshAnalyser()
{
    Json filters = Json::array();
    filters.push_back (toJson (AudioWaveFilter (AudioFilterType::lowPass, 0.25f)));
    filters.push_back (toJson (AudioWaveFilter (AudioFilterType::highPass, 0.6f)));
    Json record = Json::object();
    record["filters"] = std::move (filters);
    record["gain"] = 0.4;
    return record;
}

Json freshMidiModule()
{
    Json record = Json::object();
    record["selected_connection"] = nullptr;
    record["selected_name"] = nullptr;
    record["controller_smoothing"] = SavedManagerRecords::freshControllerSmoothing;
    return record;
}

Json freshAccount()
{
    Json record = Json::object();
    record["auth"] = nullptr;
    return record;
}

// The member, or null when absent.
const Json* member (const Json& record, std::string_view key, const CodingPath& path)
{
    return detail::findMember (requireObject (record, path), key);
}

// Requires the member, when present and not null, to be of the JSON type the predicate accepts.
template <class Accepts>
void optionalMemberOfType (const Json& record, std::string_view key, std::string_view expected,
                           const CodingPath& path, Accepts accepts)
{
    const auto* found = member (record, key, path);
    if (found != nullptr && ! found->is_null() && ! accepts (*found))
        detail::throwUnexpectedValue (expected, *found, path.child (key));
}

} // namespace

SavedManagerRecords SavedManagerRecords::fresh()
{
    return { freshMidiModule(), freshAccount(), freshAnalyser(), Json::object(), std::nullopt };
}

float SavedManagerRecords::controllerSmoothing() const
{
    if (! midiModule.is_object())
        return static_cast<float> (freshControllerSmoothing);
    const auto found = midiModule.find ("controller_smoothing");
    if (found == midiModule.end() || found->is_null())
        return 0.0f;
    if (! found->is_number())
        return static_cast<float> (freshControllerSmoothing);
    // Smoothing runs from 0 (off) to 1; a number outside comes back inside.
    return static_cast<float> (std::clamp (found->get<double>(), 0.0, 1.0));
}

namespace SavedRecordCheck {

void account (const Json& record, const CodingPath& path)
{
    optionalMemberOfType (record, "auth", "Dictionary<String, Any>", path, [] (const Json& value) { return value.is_object(); });
}

void midiModule (const Json& record, const CodingPath& path)
{
    requireObject (record, path);
}

void analyser (const Json& record, const CodingPath& path)
{
    const auto* filters = member (record, "filters", path);
    if (filters == nullptr)
        throw DecodingError::keyNotFound (path, "filters");
    if (! filters->is_array())
        detail::throwUnexpectedValue ("Array<Any>", *filters, path.child ("filters"));
    optionalMemberOfType (record, "gain", "Float", path, [] (const Json& value) { return value.is_number(); });
}

void shaderSite (const Json& record, const CodingPath& path)
{
    decodeMemberIfPresent<std::vector<std::string>> (record, "added_usernames", path);
    decodeMemberIfPresent<std::int64_t> (record, "selected_source_index", path);
}

void localFiles (const Json& record, const CodingPath& path)
{
    requireObject (record, path);
}

} // namespace SavedRecordCheck

} // namespace qv
