#pragma once

#include "online/PayloadAuth.h"
#include "platform/coding/JsonSchema.h"

#include <optional>
#include <string>
#include <vector>

namespace qv {

// One like of a shared chain.
struct PayloadChainLike
{
    std::string userId;

    bool operator== (const PayloadChainLike&) const = default;
};

// A chain shared on the online service; code is the packed chain (see SharedChainCode.h).
// A plain value.
struct PayloadChain
{
    using Like = PayloadChainLike;

    std::string id;
    std::optional<std::string> name;
    std::string code;
    User creator;
    std::optional<std::vector<Like>> likes;
    bool isPublic = false;

    bool operator== (const PayloadChain&) const = default;
};

// The body that publishes or updates a chain; creator is the signed-in account's id.
struct PayloadChainCreate
{
    std::optional<std::string> name;
    std::string code;
    std::string creator;
    bool isPublic = false;

    bool operator== (const PayloadChainCreate&) const = default;
};

// The body of a like of a shared chain.
struct ChainLike
{
    std::string id;

    bool operator== (const ChainLike&) const = default;
};

} // namespace qv

template <>
struct qv::JsonSchema<qv::PayloadChainLike>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for Like";
    static constexpr auto keys = std::tuple {
        qv::key ("userId", &qv::PayloadChainLike::userId),
    };
};

template <>
struct qv::JsonSchema<qv::PayloadChain>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for PayloadChain";
    static constexpr auto keys = std::tuple {
        qv::key ("id", &qv::PayloadChain::id),
        qv::optionalKey ("name", &qv::PayloadChain::name),
        qv::key ("code", &qv::PayloadChain::code),
        qv::key ("creator", &qv::PayloadChain::creator),
        qv::optionalKey ("likes", &qv::PayloadChain::likes),
        qv::key ("isPublic", &qv::PayloadChain::isPublic),
    };
};

template <>
struct qv::JsonSchema<qv::PayloadChainCreate>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for PayloadChainCreate";
    static constexpr auto keys = std::tuple {
        qv::optionalKey ("name", &qv::PayloadChainCreate::name),
        qv::key ("code", &qv::PayloadChainCreate::code),
        qv::key ("creator", &qv::PayloadChainCreate::creator),
        qv::key ("isPublic", &qv::PayloadChainCreate::isPublic),
    };
};

template <>
struct qv::JsonSchema<qv::ChainLike>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for ChainLike";
    static constexpr auto keys = std::tuple {
        qv::key ("id", &qv::ChainLike::id),
    };
};
