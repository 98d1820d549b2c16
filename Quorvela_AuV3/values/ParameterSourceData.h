#pragma once

#include "platform/coding/JsonCoder.h"
#include "values/ParameterSource.h"

#include <cstdint>
#include <string>

namespace qv {

// The mapping record of one float value: which source it follows, on which channel, and the
// labels shown for it. A value type: copied on assignment, used on the thread that holds the copy.
struct ParameterSourceData
{
    // Folds the legacy global1 to global8 into global with channels 0 to 7; the names are built
    // from the arguments as given. Every construction gets a new id.
    ParameterSourceData (ParameterSource source, std::int64_t channel);

    Uuid id;
    // Never one of global1 to global8.
    ParameterSource source;
    // For global: the index of a global macro; for quorvelaListener: the OSC echo channel.
    std::int64_t channel;
    std::string name;
    // "Channel N" for the two channelled sources, empty otherwise.
    std::string channelName;

    bool operator== (const ParameterSourceData&) const = default;

private:
    friend struct JsonCoder<ParameterSourceData>;

    // A record exactly as stored: decoding folds nothing and keeps the stored names and id.
    ParameterSourceData (Uuid storedId, ParameterSource storedSource, std::int64_t storedChannel,
                         std::string storedName, std::string storedChannelName);
};

} // namespace qv

// An object with "id", "source", "channel", "name" and "channelName", all required; a failure
// reaches the caller as the key's own error.
template <>
struct qv::JsonCoder<qv::ParameterSourceData>
{
    static Json encode (const ParameterSourceData& data);
    static ParameterSourceData decode (const Json& json, const CodingPath& path);
};
