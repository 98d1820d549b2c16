#pragma once

#include "platform/coding/JsonSchema.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qv {

// An account of the online service as it sends it. A plain value.
struct User
{
    std::string username;
    std::string email;
    std::string id;
    std::string createdAt; // as the service writes it; not parsed
    std::optional<std::string> instagram;
    std::optional<std::string> youtube;

    bool operator== (const User&) const = default;
};

// A signed-in session: the token sent after "JWT " in the Authorization header, its expiry as
// the service states it (kept, never interpreted) and the account. A plain value; the token is
// never printed.
struct PayloadAuth
{
    std::int64_t exp = 0;
    std::string token;
    User user;
};

// The service's answer to a token renewal.
struct PayloadRefreshAuth
{
    std::int64_t exp = 0;
    std::string refreshedToken;
    User user;
};

} // namespace qv

template <>
struct qv::JsonSchema<qv::User>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for User";
    static constexpr auto keys = std::tuple {
        qv::key ("username", &qv::User::username),
        qv::key ("email", &qv::User::email),
        qv::key ("id", &qv::User::id),
        qv::key ("createdAt", &qv::User::createdAt),
        qv::optionalKey ("instagram", &qv::User::instagram),
        qv::optionalKey ("youtube", &qv::User::youtube),
    };
};

template <>
struct qv::JsonSchema<qv::PayloadAuth>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for PayloadAuth";
    static constexpr auto keys = std::tuple {
        qv::key ("exp", &qv::PayloadAuth::exp),
        qv::key ("token", &qv::PayloadAuth::token),
        qv::key ("user", &qv::PayloadAuth::user),
    };
};

template <>
struct qv::JsonSchema<qv::PayloadRefreshAuth>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for PayloadRefreshAuth";
    static constexpr auto keys = std::tuple {
        qv::key ("exp", &qv::PayloadRefreshAuth::exp),
        qv::key ("refreshedToken", &qv::PayloadRefreshAuth::refreshedToken),
        qv::key ("user", &qv::PayloadRefreshAuth::user),
    };
};
