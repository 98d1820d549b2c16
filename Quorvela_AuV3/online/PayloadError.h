#pragma once

#include "platform/coding/JsonSchema.h"

#include <string>
#include <vector>

namespace qv {

// One message of the service's error record.
struct PayloadErrorMessage
{
    std::string message;

    bool operator== (const PayloadErrorMessage&) const = default;
};

// The online service's error record: a body of this shape means the request failed.
struct PayloadError
{
    std::vector<PayloadErrorMessage> errors;

    bool operator== (const PayloadError&) const = default;
};

} // namespace qv

template <>
struct qv::JsonSchema<qv::PayloadErrorMessage>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for PayloadErrorMessage";
    static constexpr auto keys = std::tuple {
        qv::key ("message", &qv::PayloadErrorMessage::message),
    };
};

template <>
struct qv::JsonSchema<qv::PayloadError>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for PayloadError";
    static constexpr auto keys = std::tuple {
        qv::key ("errors", &qv::PayloadError::errors),
    };
};
