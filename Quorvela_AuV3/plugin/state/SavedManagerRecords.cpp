#include "plugin/state/SavedManagerRecords.h"

#include "platform/coding/JsonSchema.h"

#include <algorithm>
#include <cstdint>

namespace qv {

namespace {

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
    return { freshMidiModule(), freshAccount(), Json::object(), std::nullopt };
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

void localFiles (const Json& record, const CodingPath& path)
{
    requireObject (record, path);
}

} // namespace SavedRecordCheck

} // namespace qv
