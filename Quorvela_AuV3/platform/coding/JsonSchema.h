#pragma once

#include "platform/coding/JsonCoder.h"
#include "platform/coding/JsonKey.h"

#include <array>
#include <cmath>
#include <concepts>
#include <new>
#include <tuple>
#include <utility>

namespace qv {

// The coding keys of a record type. A type becomes codable by specialising it:
//
//     template <>
//     struct qv::JsonSchema<MinMax>
//     {
//         static constexpr std::string_view mismatchDescription = "Wrong type for MinMax";
//         static constexpr std::string_view consoleTag = "MINMAX Decode Error"; // optional
//         static constexpr auto keys = std::tuple {
//             qv::key ("min", &MinMax::min),
//             qv::optionalKey ("smoothing", &MinMax::smoothing),
//         };
//         static void afterDecode (MinMax&, const Json& object);   // optional; may also take the CodingPath
//         static void afterEncode (const MinMax&, Json& object);   // optional
//     };
//
// Encoding writes the keys in declared order, then runs afterEncode; a number member that is not
// finite is written as its value in a value-initialised T. Decoding requires an object,
// starts from a value-initialised T, reads the keys in declared order, ignores unknown keys and
// runs afterDecode. Any failure inside is rethrown as typeMismatch with mismatchDescription, the
// object's path and the failure as the underlying error; with a consoleTag, the line
// "<consoleTag> <underlying.describe()>" is printed first.
// Written once per type at compile time; immutable, read from any thread.
template <class T>
struct JsonSchema;

template <class T>
concept HasJsonSchema = requires { JsonSchema<T>::keys; };

namespace detail {

template <class T>
inline constexpr bool isStdOptional = false;

template <class T>
inline constexpr bool isStdOptional<std::optional<T>> = true;

template <class Traits>
constexpr std::string_view consoleTagOf() noexcept
{
    if constexpr (requires { Traits::consoleTag; })
        return Traits::consoleTag;
    else
        return {};
}

template <std::size_t N>
constexpr bool namesAreUnique (const std::array<std::string_view, N>& names)
{
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = i + 1; j < N; ++j)
            if (names[i] == names[j])
                return false;
    return true;
}

template <class Schema>
constexpr bool keyNamesAreUnique()
{
    return [] <std::size_t... I> (std::index_sequence<I...>) {
        return namesAreUnique (std::array<std::string_view, sizeof... (I)> { std::get<I> (Schema::keys).name... });
    }(std::make_index_sequence<std::tuple_size_v<std::remove_cv_t<decltype (Schema::keys)>>> {});
}

// Prints the console line when there is a tag, then throws the wrapping typeMismatch.
[[noreturn]] void throwWrapped (std::string_view mismatchDescription, std::string_view consoleTag,
                                const CodingPath& path, const DecodingError& inner);

// Prints the underlying error alone, then throws the typeMismatch without it.
[[noreturn]] void throwPlainly (std::string_view mismatchDescription, const CodingPath& path, const DecodingError& inner);

template <class Traits>
[[noreturn]] void throwFor (const CodingPath& path, const DecodingError& inner)
{
    if constexpr (requires { requires Traits::reportsPlainly; })
        throwPlainly (Traits::mismatchDescription, path, inner);
    else
        throwWrapped (Traits::mismatchDescription, consoleTagOf<Traits>(), path, inner);
}

} // namespace detail

// Runs decodeBody and turns any failure into Traits' own typeMismatch (see JsonSchema). Traits
// with `static constexpr bool reportsPlainly = true` print the underlying error alone on one line
// and throw their typeMismatch without it, as the project-level records report.
template <class Traits, class Body>
auto decodeGuarded (const CodingPath& path, Body&& decodeBody) -> decltype (decodeBody())
{
    try
    {
        return decodeBody();
    }
    catch (const DecodingError& inner)
    {
        detail::throwFor<Traits> (path, inner);
    }
    catch (const std::bad_alloc&)
    {
        throw;
    }
    catch (const std::exception& other)
    {
        // A setter or hook that rejects a value: report it like any other bad value here.
        detail::throwFor<Traits> (path, DecodingError::dataCorrupted (path, other.what()));
    }
}

// Codes any type that has a JsonSchema, as described there.
// Stateless; any thread.
template <class T>
    requires HasJsonSchema<T>
struct JsonCoder<T>
{
    using Schema = JsonSchema<T>;

    static_assert (requires { { Schema::mismatchDescription } -> std::convertible_to<std::string_view>; },
                   "a JsonSchema names its mismatchDescription");
    static_assert (detail::keyNamesAreUnique<Schema>(), "each coding key appears once");

    static Json encode (const T& value)
    {
        Json object = Json::object();
        std::apply ([&] (const auto&... each) { (encodeKey (value, each, object), ...); }, Schema::keys);
        if constexpr (requires { Schema::afterEncode (value, object); })
            Schema::afterEncode (value, object);
        return object;
    }

    static T decode (const Json& json, const CodingPath& path)
        requires std::movable<T>
    {
        T value {};
        decodeInto (value, json, path);
        return value;
    }

    // Decodes into a default-constructed object, for types that cannot be moved (reference
    // types with atomics or observable fields, held by std::shared_ptr).
    static void decodeInto (T& value, const Json& json, const CodingPath& path)
    {
        decodeGuarded<Schema> (path, [&] {
            requireObject (json, path);
            std::apply ([&] (const auto&... each) { (decodeKey (value, each, json, path), ...); }, Schema::keys);
            if constexpr (requires { Schema::afterDecode (value, json, path); })
                Schema::afterDecode (value, json, path);
            else if constexpr (requires { Schema::afterDecode (value, json); })
                Schema::afterDecode (value, json);
        });
    }

private:
    template <class Key>
    using ValueOf = std::remove_cvref_t<decltype (std::declval<const Key&>().access.get (std::declval<const T&>()))>;

    template <class Key>
    static void encodeKey (const T& value, const Key& each, Json& object)
    {
        using V = ValueOf<Key>;
        const auto& member = each.access.get (value);
        if constexpr (detail::isStdOptional<V>)
            if (Key::use != KeyUse::required && ! member.has_value())
                return;

        // A number that is not finite is written as the member's value in a value-initialised
        // record: the default the record starts from when read.
        if constexpr (std::floating_point<V>)
        {
            if (! std::isfinite (member))
            {
                object[std::string (each.name)] = encodeFinite (member, memberDefault (each), each.name);
                return;
            }
        }

        try
        {
            object[std::string (each.name)] = JsonCoder<V>::encode (member);
        }
        catch (const EncodingError& error)
        {
            throw error.within (std::string (each.name));
        }
    }

    template <class Key>
    static ValueOf<Key> memberDefault (const Key& each)
    {
        if constexpr (std::default_initializable<T>)
        {
            const T defaults {};
            return each.access.get (defaults);
        }
        else
        {
            return ValueOf<Key> {};
        }
    }

    template <class Key>
    static void decodeKey ([[maybe_unused]] T& value, [[maybe_unused]] const Key& each,
                           [[maybe_unused]] const Json& object, [[maybe_unused]] const CodingPath& path)
    {
        using V = ValueOf<Key>;
        if constexpr (Key::use == KeyUse::required)
        {
            each.access.set (value, decodeMember<V> (object, each.name, path));
        }
        else if constexpr (Key::use == KeyUse::optional)
        {
            if (auto decoded = decodeMemberIfPresent<V> (object, each.name, path))
                each.access.set (value, std::move (*decoded));
        }
    }
};

} // namespace qv
