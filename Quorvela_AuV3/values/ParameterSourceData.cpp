/*
 * Builds the record that ties a float value to its modulation source, and codes it as JSON. A
 * record made from a source and channel has its legacy global names folded into the one global
 * source and its labels generated. A decoded record goes through the private constructor instead,
 * which takes all five stored fields unchanged.
 */
#include "values/ParameterSourceData.h"

#include <charconv>
#include <utility>

namespace qv {

namespace {

constexpr std::string_view globalPrefix = "global";

// The number after "global" in a legacy name, if the rest is a decimal integer.
std::optional<std::int64_t> legacyGlobalNumber (std::string_view rest) noexcept
{
    std::int64_t number = 0;
    const auto* end = rest.data() + rest.size();
    const auto [stop, error] = std::from_chars (rest.data(), end, number);
    // The whole rest must be consumed: "3" gives 3, while "3x" stops early and gives none, as does
    // text without leading digits.
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return number;
}

} // namespace

ParameterSourceData::ParameterSourceData (ParameterSource sourceToFollow, std::int64_t channelNumber)
    : id (Uuid::random()), source (sourceToFollow), channel (channelNumber)
{
    const auto raw = rawValue (sourceToFollow);
    if (raw.starts_with (globalPrefix))
    {
        source = ParameterSource::global;
        const auto rest = raw.substr (globalPrefix.size());
        // The legacy names count from 1 and channels from 0, so global1 becomes channel 0 and
        // global8 channel 7, replacing the channel passed in. Plain "global" leaves nothing after
        // the prefix and keeps the given channel.
        if (const auto number = rest.empty() ? std::nullopt : legacyGlobalNumber (rest))
            channel = *number - 1;
    }

    name = menuLabel (sourceToFollow);
    // Tests the folded source, not the argument, because the legacy names are not in the list of
    // channelled sources themselves.
    if (carriesChannel (source))
    {
        channelName = "Channel " + std::to_string (channelNumber);
        name += " " + std::to_string (channelNumber);
    }
}

ParameterSourceData::ParameterSourceData (Uuid storedId, ParameterSource storedSource, std::int64_t storedChannel,
                                          std::string storedName, std::string storedChannelName)
    : id (storedId),
      source (storedSource),
      channel (storedChannel),
      name (std::move (storedName)),
      channelName (std::move (storedChannelName))
{
}

Json JsonCoder<ParameterSourceData>::encode (const ParameterSourceData& data)
{
    Json object = Json::object();
    object["id"] = toJson (data.id);
    object["source"] = toJson (data.source);
    object["channel"] = toJson (data.channel);
    object["name"] = data.name;
    object["channelName"] = data.channelName;
    return object;
}

ParameterSourceData JsonCoder<ParameterSourceData>::decode (const Json& json, const CodingPath& path)
{
    auto id = decodeMember<Uuid> (json, "id", path);
    auto source = decodeMember<ParameterSource> (json, "source", path);
    auto channel = decodeMember<std::int64_t> (json, "channel", path);
    auto name = decodeMember<std::string> (json, "name", path);
    auto channelName = decodeMember<std::string> (json, "channelName", path);
    return { id, source, channel, std::move (name), std::move (channelName) };
}

} // namespace qv
