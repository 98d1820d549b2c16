#pragma once

#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

namespace qv {

// The error of a Result on its way in: `return failure (MediaError { "..." });`. The tag keeps
// the two sides apart even where value and error have the same type (a Result<std::string,
// std::string>). A plain value; any thread.
template <class E>
struct Failure
{
    E error;
};

template <class E>
constexpr Failure<std::decay_t<E>> failure (E&& error)
{
    return { std::forward<E> (error) };
}

template <class T, class E>
class Result;

namespace detail {
template <class>
inline constexpr bool isFailure = false;
template <class E>
inline constexpr bool isFailure<Failure<E>> = true;

template <class>
inline constexpr bool isResult = false;
template <class T, class E>
inline constexpr bool isResult<Result<T, E>> = true;
} // namespace detail

// A value, or the error that prevented it: the shape of C++23's std::expected, for the
// operations that report failure as a value instead of throwing. Made from a value (implicitly)
// or from failure (error). Asking a result for the side it does not hold throws
// std::bad_variant_access. A plain value; any thread.
template <class T, class E>
class Result
{
public:
    using value_type = T;
    using error_type = E;

    // Anything a T can be made from, except another result (a Result<bool, E> is not made true
    // by a result that holds a value).
    template <class U = T>
        requires (std::is_constructible_v<T, U> && ! detail::isResult<std::remove_cvref_t<U>>
                  && ! detail::isFailure<std::remove_cvref_t<U>>)
    constexpr explicit (! std::is_convertible_v<U, T>) Result (U&& value)
        : content (std::in_place_index<0>, std::forward<U> (value))
    {
    }

    template <class G>
        requires std::is_constructible_v<E, G>
    constexpr Result (Failure<G> failed) : content (std::in_place_index<1>, std::move (failed.error))
    {
    }

    constexpr bool has_value() const noexcept { return content.index() == 0; }
    // Whether there is a value, whatever the value is (a false Result<bool> is still true).
    constexpr explicit operator bool() const noexcept { return has_value(); }

    constexpr T& value() & { return std::get<0> (content); }
    constexpr const T& value() const& { return std::get<0> (content); }
    constexpr T&& value() && { return std::get<0> (std::move (content)); }

    constexpr T& operator*() & { return value(); }
    constexpr const T& operator*() const& { return value(); }
    constexpr T&& operator*() && { return std::move (*this).value(); }
    constexpr T* operator->() { return std::addressof (value()); }
    constexpr const T* operator->() const { return std::addressof (value()); }

    constexpr E& error() & { return std::get<1> (content); }
    constexpr const E& error() const& { return std::get<1> (content); }
    constexpr E&& error() && { return std::get<1> (std::move (content)); }

private:
    std::variant<T, E> content;
};

// An operation that gives nothing but may fail: made empty for success, or from failure (error).
template <class E>
class Result<void, E>
{
public:
    using value_type = void;
    using error_type = E;

    constexpr Result() noexcept = default;

    template <class G>
        requires std::is_constructible_v<E, G>
    constexpr Result (Failure<G> failed) : content (std::in_place_index<1>, std::move (failed.error))
    {
    }

    constexpr bool has_value() const noexcept { return content.index() == 0; }
    constexpr explicit operator bool() const noexcept { return has_value(); }

    constexpr E& error() & { return std::get<1> (content); }
    constexpr const E& error() const& { return std::get<1> (content); }
    constexpr E&& error() && { return std::get<1> (std::move (content)); }

private:
    std::variant<std::monostate, E> content;
};

} // namespace qv
