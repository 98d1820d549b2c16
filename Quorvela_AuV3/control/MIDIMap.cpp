/*
 * Compares and hashes MIDI mappings and their targets, and converts them to and from JSON. The
 * case table in MIDIMapSource drives all three: the payload entry of a target decides whether its
 * index and number count, so equality, hash and JSON leave out the same fields. The coder of a
 * mapping nests the coder of its target under "source". Decoding throws on bad input instead of
 * returning a partial mapping.
 */
#include "control/MIDIMap.h"

#include "platform/Hashing.h"

#include <stdexcept>

namespace qv {

// Fields that the case does not use are ignored: two masterOutput targets with index 0 and index 5
// are equal.
bool MIDIMapSource::operator== (const MIDIMapSource& other) const noexcept
{
    if (kind != other.kind)
        return false;
    switch (caseInfo().payload)
    {
        case Payload::none:           return true;
        case Payload::index:          return index == other.index;
        case Payload::indexAndNumber: return index == other.index && number == other.number;
    }
    return true;
}

// Must skip the payload fields that operator== skips, or equal mappings could hash apart. The
// result changes when a control is learnt or cleared, so a mapping must not be altered while a
// container holds it by this hash.
std::size_t MIDIMap::hashValue() const noexcept
{
    std::size_t seed = 0;
    const auto combineOptional = [&seed] (const std::optional<std::uint8_t>& value)
    {
        // The leading 1 or 0 keeps a missing number apart from the number 0: the number 0 feeds in
        // 1 and then 0, a missing one just 0.
        if (value.has_value())
        {
            seed = combineHash (seed, std::size_t { 1 });
            seed = combineHash (seed, static_cast<std::size_t> (*value));
        }
        else
        {
            seed = combineHash (seed, std::size_t { 0 });
        }
    };
    combineOptional (controller);
    combineOptional (channel);
    seed = combineHash (seed, static_cast<std::size_t> (target.kind));
    switch (target.caseInfo().payload)
    {
        case MIDIMapSource::Payload::none: break;
        case MIDIMapSource::Payload::index: seed = combineHash (seed, static_cast<std::size_t> (target.index)); break;
        case MIDIMapSource::Payload::indexAndNumber:
            seed = combineHash (seed, static_cast<std::size_t> (target.index));
            seed = combineHash (seed, static_cast<std::size_t> (target.number));
            break;
    }
    return seed;
}

bool MIDIMap::operator== (const MIDIMap& other) const noexcept
{
    return controller == other.controller && channel == other.channel && target == other.target;
}

Json JsonCoder<MIDIMapSource>::encode (const MIDIMapSource& source)
{
    Json payload = Json::object();
    switch (source.caseInfo().payload)
    {
        case MIDIMapSource::Payload::none: break;
        case MIDIMapSource::Payload::index: payload["index"] = source.index; break;
        case MIDIMapSource::Payload::indexAndNumber:
            payload["index"] = source.index;
            payload["number"] = source.number;
            break;
    }
    Json object = Json::object();
    object[std::string (source.caseInfo().key)] = std::move (payload);
    return object;
}

MIDIMapSource JsonCoder<MIDIMapSource>::decode (const Json& json, const CodingPath& path)
{
    const auto& members = requireObject (json, path);
    const MIDIMapSource::Case* found = nullptr;
    int keys = 0;
    // Counts known case keys only, so an unknown member beside one known key is ignored, while no
    // known key or two of them fail. Passing the check below also means that found is not null.
    for (const auto& candidate : MIDIMapSource::cases)
        if (detail::findMember (members, candidate.key) != nullptr)
        {
            found = &candidate;
            ++keys;
        }
    if (keys != 1)
        throw DecodingError::typeMismatch (path, "Invalid number of keys found, expected one.");

    const auto casePath = path.child (found->key);
    const auto& payload = *detail::findMember (members, found->key);
    requireObject (payload, casePath);
    MIDIMapSource source;
    source.kind = found->kind;
    // The decoded index and number are not range-checked here; MIDIMaps::applyValue tests them
    // when it uses them.
    if (found->payload != MIDIMapSource::Payload::none)
        source.index = decodeMember<std::int64_t> (payload, "index", casePath);
    if (found->payload == MIDIMapSource::Payload::indexAndNumber)
        source.number = decodeMember<std::int64_t> (payload, "number", casePath);
    return source;
}

Json JsonCoder<MIDIMapPtr>::encode (const MIDIMapPtr& map)
{
    if (map == nullptr)
        throw EncodingError ("a missing MIDI mapping");
    Json object = Json::object();
    object["controller"] = map->controller.has_value() ? Json (static_cast<int> (*map->controller)) : Json (nullptr);
    object["channel"] = map->channel.has_value() ? Json (static_cast<int> (*map->channel)) : Json (nullptr);
    object["source"] = JsonCoder<MIDIMapSource>::encode (map->source());
    return object;
}

MIDIMapPtr JsonCoder<MIDIMapPtr>::decode (const Json& json, const CodingPath& path)
{
    // A value that is not an object fails here, outside the try, so its error is not replaced by
    // the general one below.
    requireObject (json, path);
    try
    {
        const auto controller = decodeMemberIfPresent<std::uint8_t> (json, "controller", path);
        const auto channel = decodeMemberIfPresent<std::uint8_t> (json, "channel", path);
        // Channels count from 0, so 15 is the highest. The error thrown here is caught below and
        // leaves as the general type mismatch.
        if ((controller.has_value() && *controller > 127) || (channel.has_value() && *channel > 15))
            throw DecodingError::dataCorrupted (path, "MIDI number out of range");
        auto map = std::make_shared<MIDIMap> (decodeMember<MIDIMapSource> (json, "source", path));
        map->controller = controller;
        map->channel = channel;
        return map;
    }
    catch (const DecodingError&)
    {
        throw DecodingError::typeMismatch (path, "Wrong type for MIDIMap");
    }
}

} // namespace qv
