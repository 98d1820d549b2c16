/*
 * Turns the unit's parameter values into JSON text and back. Saving walks the parameter tree and
 * writes one number per identifier; restoring checks the whole text first, gathers the values in a
 * map and hands them to the unit in one call, so a bad entry throws before anything is set.
 */
#include "plugin/HostState.h"

#include "platform/coding/DecodingError.h"
#include "platform/coding/Json.h"

#include <cmath>
#include <limits>

namespace qv {

namespace {

constexpr const char* parametersKey = "parameters";

// JSON numbers beyond float range would become infinite; such a value is not a state.
bool isStorableValue (const Json& value)
{
    // A double can be finite and still too large for a float: 1e39 passes isfinite but exceeds the
    // float maximum of about 3.4e38, so it is refused.
    return value.is_number() && std::isfinite (value.get<double>())
        && std::abs (value.get<double>()) <= static_cast<double> (std::numeric_limits<float>::max());
}

} // namespace

std::string saveHostState (const AUAudioUnit& unit)
{
    Json parameters = Json::object();
    // A unit without a tree saves an empty object, which restoring accepts.
    if (const auto* tree = unit.parameterTree())
        for (const auto* parameter : tree->parameters())
            parameters[parameter->identifier()] = parameter->value();

    Json state = Json::object();
    state[parametersKey] = std::move (parameters);
    return prettyJson (state);
}

void restoreHostState (AUAudioUnit& unit, std::string_view text)
{
    const auto state = parseJson (text);
    if (! state.is_object() || ! state.contains (parametersKey) || ! state[parametersKey].is_object())
        throw DecodingError::dataCorrupted (CodingPath(), "The host state has no parameter values.");

    std::map<std::string, AUValue> values;
    for (const auto& [identifier, value] : state[parametersKey].items())
    {
        if (! isStorableValue (value))
        {
            const CodingPath root;
            throw DecodingError::typeMismatch (root.child (parametersKey).child (identifier),
                                               "Expected a finite number for host parameter " + identifier + ".");
        }
        values[identifier] = value.get<AUValue>();
    }
    unit.setFullState (values);
}

} // namespace qv
