#include "values/SelectValue.h"

#include "platform/Hashing.h"
#include "platform/coding/JsonSchema.h"
#include "values/SelectSource.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>

namespace qv {

namespace {

// The label at the index, or empty when the index lies outside the options.
std::string labelAt (const std::vector<std::string>& options, std::int64_t index)
{
    if (index < 0 || static_cast<std::uint64_t> (index) >= options.size())
        return {};
    return options[static_cast<std::size_t> (index)];
}

} // namespace

SelectValue::SelectValue (std::vector<std::string> options, std::int64_t selected)
    : labels (std::move (options))
{
    if (labels.empty())
        throw std::invalid_argument ("A select value needs at least one option.");

    const auto index = std::clamp<std::int64_t> (selected, 0, static_cast<std::int64_t> (labels.size()) - 1);
    selection.set (index);
    renderSelection.store (index, std::memory_order_relaxed);
    chosenLabel = labelAt (labels, index);
}

void SelectValue::setSelected (std::int64_t index)
{
    renderSelection.store (index, std::memory_order_relaxed);
    selection.set (index);
}

std::size_t SelectValue::hashValue() const noexcept
{
    std::size_t seed = 0;
    seed = combineHashOf (seed, selection.get());
    seed = combineHashOf (seed, labels.size());
    for (const auto& option : labels)
        seed = combineHashOf (seed, option);
    seed = combineHashOf (seed, chosenLabel);
    return seed;
}

//==============================================================================
Json JsonCoder<SelectValue>::encode (const SelectValue& value)
{
    Json object = Json::object();
    object["selected"] = value.selected().get();
    object["options"] = JsonCoder<std::vector<std::string>>::encode (value.options());
    return object;
}

void JsonCoder<SelectValue>::decodeInto (SelectValue& value, const Json& json, const CodingPath& path)
{
    // A value that is no object reaches the caller unwrapped.
    requireObject (json, path);

    // Only a source that is present and broken is an error; it matters only without "options".
    const auto source = decodeGuarded<JsonCoder<SelectValue>> (path, [&] {
        return decodeMemberIfPresent<SelectSource> (json, "source", path);
    });

    std::int64_t selected = 0;
    try
    {
        selected = decodeMember<std::int64_t> (json, "selected", path);
    }
    catch (const DecodingError&)
    {
        // A missing or mistyped index is dropped, not an error.
    }

    std::vector<std::string> options;
    try
    {
        options = decodeMember<std::vector<std::string>> (json, "options", path);
    }
    catch (const DecodingError&)
    {
        if (source.has_value())
            options = values (*source);
    }

    value.setSelected (selected);
    value.chosenLabel = labelAt (options, selected);
    value.labels = std::move (options);
}

} // namespace qv
