#pragma once

#include "platform/coding/JsonSchema.h"

#include <string>

namespace qv {

// The sign-in body. Never printed: it holds the password.
struct LoginPayload
{
    std::string email;
    std::string password;
};

// The body that creates an account. Never printed: it holds the password.
struct RegisterPayload
{
    std::string email;
    std::string username;
    bool newsletter = false;
    std::string password;
};

// The body that asks for a new-password mail.
struct PayloadUserForgotPassword
{
    std::string email;

    bool operator== (const PayloadUserForgotPassword&) const = default;
};

} // namespace qv

template <>
struct qv::JsonSchema<qv::LoginPayload>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for LoginPayload";
    static constexpr auto keys = std::tuple {
        qv::key ("email", &qv::LoginPayload::email),
        qv::key ("password", &qv::LoginPayload::password),
    };
};

template <>
struct qv::JsonSchema<qv::RegisterPayload>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for RegisterPayload";
    static constexpr auto keys = std::tuple {
        qv::key ("email", &qv::RegisterPayload::email),
        qv::key ("username", &qv::RegisterPayload::username),
        qv::key ("newsletter", &qv::RegisterPayload::newsletter),
        qv::key ("password", &qv::RegisterPayload::password),
    };
};

template <>
struct qv::JsonSchema<qv::PayloadUserForgotPassword>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for PayloadUserForgotPassword";
    static constexpr auto keys = std::tuple {
        qv::key ("email", &qv::PayloadUserForgotPassword::email),
    };
};
