#pragma once

#include "platform/coding/JsonSchema.h"

#include <array>
#include <span>
#include <variant>

namespace qv {

//==============================================================================
// Enums without payload, coded by their raw value.

// One row of an enum's case table: the enumerator and its name in JSON.
// A compile-time constant; read from any thread.
template <class E>
struct EnumCase
{
    E value;
    std::string_view name;
};

// The cases of an enum coded by raw value. Specialise it:
//
//     template <>
//     struct qv::JsonEnumCases<BlendMode>
//     {
//         static constexpr std::string_view typeName = "BlendMode";
//         static constexpr std::array cases { qv::EnumCase<BlendMode> { BlendMode::add, "add" }, ... };
//         static constexpr bool rawInteger = true; // optional: write the enumerator's integer, not its name
//     };
//
// A raw value that names no case is dataCorrupted
// "Cannot initialize BlendMode from invalid String value <x>". Immutable; read from any thread.
template <class E>
struct JsonEnumCases;

template <class E>
concept HasJsonEnumCases = std::is_enum_v<E> && requires { JsonEnumCases<E>::cases; };

namespace detail {

template <class E>
constexpr bool enumCasesAreUnique()
{
    constexpr auto& cases = JsonEnumCases<E>::cases;
    for (std::size_t i = 0; i < cases.size(); ++i)
        for (std::size_t j = i + 1; j < cases.size(); ++j)
            if (cases[i].value == cases[j].value || cases[i].name == cases[j].name)
                return false;
    return true;
}

[[noreturn]] void throwInvalidRawValue (std::string_view typeName, std::string_view rawType, std::string_view rawValue,
                                        const CodingPath& path);
[[noreturn]] void throwUnlistedEnumValue (std::string_view typeName, long long value);

} // namespace detail

// Codes an enum by its raw value, as its JsonEnumCases says.
// Stateless; any thread.
template <class E>
    requires HasJsonEnumCases<E>
struct JsonCoder<E>
{
    using Cases = JsonEnumCases<E>;
    using Raw = std::underlying_type_t<E>;
    static constexpr std::string_view typeName = Cases::typeName;

    static_assert (detail::enumCasesAreUnique<E>(), "each enum case and name appears once");

    static Json encode (E value)
    {
        for (const auto& each : Cases::cases)
            if (each.value == value)
                return codedAsInteger() ? JsonCoder<Raw>::encode (static_cast<Raw> (value)) : Json (std::string (each.name));

        detail::throwUnlistedEnumValue (typeName, static_cast<long long> (value));
    }

    static E decode (const Json& json, const CodingPath& path)
    {
        if constexpr (codedAsInteger())
        {
            const auto raw = JsonCoder<Raw>::decode (json, path);
            for (const auto& each : Cases::cases)
                if (static_cast<Raw> (each.value) == raw)
                    return each.value;
            detail::throwInvalidRawValue (typeName, JsonCoder<Raw>::typeName, std::to_string (raw), path);
        }
        else
        {
            const auto raw = JsonCoder<std::string>::decode (json, path);
            for (const auto& each : Cases::cases)
                if (each.name == raw)
                    return each.value;
            detail::throwInvalidRawValue (typeName, JsonCoder<std::string>::typeName, raw, path);
        }
    }

private:
    static constexpr bool codedAsInteger()
    {
        if constexpr (requires { Cases::rawInteger; })
            return Cases::rawInteger;
        else
            return false;
    }
};

//==============================================================================
// Enums whose cases carry values, written as an object with exactly one member named after the
// case: {"lfo": {"_0": <payload>}}, or {"off": {}} for a case without payload. A std::variant
// only needs a JsonTaggedCases table (below); a hand-written JsonCoder for another shape uses
//     encode: return encodeCase ("lfo", value.lfo);  or  return encodeCase ("off");
//     decode: switch (decodeCaseIndex (json, caseNames, path))
//             { case 0: value.lfo = decodeCasePayload<Lfo> (json, "lfo", path); ... }

// Writes a case without payload.
Json encodeCase (std::string_view caseName);

// Writes a case with its payload under "_0".
template <class P>
Json encodeCase (std::string_view caseName, const P& payload)
{
    Json encoded;
    try
    {
        encoded = JsonCoder<P>::encode (payload);
    }
    catch (const EncodingError& error)
    {
        throw error.within (std::string ("_0")).within (std::string (caseName));
    }
    Json caseObject = Json::object();
    caseObject["_0"] = std::move (encoded);
    Json object = Json::object();
    object[std::string (caseName)] = std::move (caseObject);
    return object;
}

// Which of caseNames the object holds. Members naming no case are ignored; unless exactly one
// names a case this throws typeMismatch "Invalid number of keys found, expected one.". The
// case's value must be an object.
std::size_t decodeCaseIndex (const Json& json, std::span<const std::string_view> caseNames, const CodingPath& path);

// The "_0" payload of the case decodeCaseIndex found.
template <class P>
P decodeCasePayload (const Json& json, std::string_view caseName, const CodingPath& path)
{
    const auto* found = detail::findMember (requireObject (json, path), caseName);
    if (found == nullptr)
        throw DecodingError::keyNotFound (path, caseName);
    return decodeMember<P> (*found, "_0", path.child (caseName));
}

// Marks a case that carries no values. Derive a named empty case from it, or use std::monostate.
// An empty value type.
struct NoPayload
{
};

// The case names of a std::variant coded as a tagged union, one per alternative in order. The
// same alternative type may serve several cases. Specialise it:
//
//     using Modulation = std::variant<Lfo, Envelope, std::monostate>;
//     template <>
//     struct qv::JsonTaggedCases<Modulation>
//     {
//         static constexpr std::array<std::string_view, 3> names { "lfo", "envelope", "off" };
//         static constexpr std::string_view mismatchDescription = "Wrong type for Modulation"; // optional
//         static constexpr std::string_view consoleTag = "MODULATION Decode Error";           // optional
//     };
//
// With a mismatchDescription, failures are wrapped as for a JsonSchema. Immutable; read from any thread.
template <class V>
struct JsonTaggedCases;

namespace detail {

template <class A>
inline constexpr bool isPayloadFree = std::is_same_v<A, std::monostate> || std::is_base_of_v<NoPayload, A>;

} // namespace detail

// Codes a std::variant as a tagged union, as its JsonTaggedCases says.
// Stateless; any thread.
template <class... Alternatives>
    requires requires { JsonTaggedCases<std::variant<Alternatives...>>::names; }
struct JsonCoder<std::variant<Alternatives...>>
{
    using Variant = std::variant<Alternatives...>;
    using Cases = JsonTaggedCases<Variant>;

    static_assert (Cases::names.size() == sizeof... (Alternatives), "one case name per alternative");
    static_assert (detail::namesAreUnique (Cases::names), "each case name appears once");

    static Json encode (const Variant& value)
    {
        const auto caseName = Cases::names[value.index()];
        return std::visit ([caseName] (const auto& alternative) {
            using A = std::remove_cvref_t<decltype (alternative)>;
            if constexpr (detail::isPayloadFree<A>)
                return encodeCase (caseName);
            else
                return encodeCase (caseName, alternative);
        }, value);
    }

    static Variant decode (const Json& json, const CodingPath& path)
    {
        const auto decodeBody = [&] {
            const auto index = decodeCaseIndex (json, Cases::names, path);
            return decoders[index] (json, Cases::names[index], path);
        };
        if constexpr (requires { Cases::mismatchDescription; })
            return decodeGuarded<Cases> (path, decodeBody);
        else
            return decodeBody();
    }

private:
    template <std::size_t I>
    static Variant decodeAlternative (const Json& json, std::string_view caseName, const CodingPath& path)
    {
        using A = std::variant_alternative_t<I, Variant>;
        if constexpr (detail::isPayloadFree<A>)
            return Variant (std::in_place_index<I>);
        else
            return Variant (std::in_place_index<I>, decodeCasePayload<A> (json, caseName, path));
    }

    using Decoder = Variant (*) (const Json&, std::string_view, const CodingPath&);

    static constexpr auto decoders = [] <std::size_t... I> (std::index_sequence<I...>) {
        return std::array<Decoder, sizeof... (I)> { &decodeAlternative<I>... };
    }(std::index_sequence_for<Alternatives...> {});
};

} // namespace qv
