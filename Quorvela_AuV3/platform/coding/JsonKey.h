#pragma once

#include <functional>
#include <string_view>
#include <type_traits>
#include <utility>

namespace qv {

// The descriptors a JsonSchema lists its keys with (see JsonSchema.h):
//     key ("min", &MinMax::min)                     required member
//     optionalKey ("smoothing", &MinMax::smoothing) member that may be absent or null
//     key ("level", getter, setter)                 member reached through functions
//     writeOnlyKey ("id", &Fader::id)               member written but never read back

enum class KeyUse
{
    required,  // absent is keyNotFound; null only where the member's type accepts it
    optional,  // absent or null leaves the member as it was; an empty std::optional is not written
    writeOnly  // written, never read: the decoded object keeps its own value
};

// Reaches a data member through a pointer to it.
// A compile-time constant; read from any thread.
template <class Member>
struct MemberAccess
{
    Member member;

    template <class T>
    const auto& get (const T& object) const { return object.*member; }

    template <class T, class V>
    void set (T& object, V&& value) const { object.*member = std::forward<V> (value); }
};

// The setter of a write-only accessor key: there is none.
// An empty compile-time constant.
struct NoSetter
{
};

// Reaches a member through a getter and a setter.
// A compile-time constant (captureless lambdas or function pointers); read from any thread.
template <class Getter, class Setter>
struct AccessorAccess
{
    Getter getter;
    Setter setter;

    template <class T>
    decltype (auto) get (const T& object) const { return std::invoke (getter, object); }

    template <class T, class V>
    void set (T& object, V&& value) const
    {
        static_assert (! std::is_same_v<Setter, NoSetter>, "a write-only key is never set");
        std::invoke (setter, object, std::forward<V> (value));
    }
};

// One coding key: its name exactly as spelled in JSON, how it is used and how it reaches the member.
// Listed in a JsonSchema at compile time; immutable, read from any thread.
template <KeyUse Use, class Access>
struct JsonKey
{
    static constexpr KeyUse use = Use;
    std::string_view name;
    Access access;
};

template <class Class, class Value>
constexpr auto key (std::string_view name, Value Class::*member)
{
    return JsonKey<KeyUse::required, MemberAccess<Value Class::*>> { name, { member } };
}

template <class Class, class Value>
constexpr auto optionalKey (std::string_view name, Value Class::*member)
{
    return JsonKey<KeyUse::optional, MemberAccess<Value Class::*>> { name, { member } };
}

template <class Class, class Value>
constexpr auto writeOnlyKey (std::string_view name, Value Class::*member)
{
    return JsonKey<KeyUse::writeOnly, MemberAccess<Value Class::*>> { name, { member } };
}

// Accessor forms, for members reached through functions: getter (const T&) -> V and
// setter (T&, V), e.g. a value held inside an observable.
template <class Getter, class Setter>
constexpr auto key (std::string_view name, Getter getter, Setter setter)
{
    return JsonKey<KeyUse::required, AccessorAccess<Getter, Setter>> { name, { getter, setter } };
}

template <class Getter, class Setter>
constexpr auto optionalKey (std::string_view name, Getter getter, Setter setter)
{
    return JsonKey<KeyUse::optional, AccessorAccess<Getter, Setter>> { name, { getter, setter } };
}

template <class Getter>
constexpr auto writeOnlyKey (std::string_view name, Getter getter)
{
    return JsonKey<KeyUse::writeOnly, AccessorAccess<Getter, NoSetter>> { name, { getter, {} } };
}

} // namespace qv
