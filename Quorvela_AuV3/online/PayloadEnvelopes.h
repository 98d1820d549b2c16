/*
 * Typed envelopes for three kinds of service answer: a page of records, one written record with
 * its message, and a bare success flag. The first two are templates over the record type T, and
 * their partial JsonSchema specializations state the keys once for all T, so T needs JSON support
 * of its own.
 */
#pragma once

#include "platform/coding/JsonSchema.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv {

// One page of a collection of the service.
template <class T>
struct PayloadCollection
{
    std::vector<T> docs;
    std::int64_t totalDocs = 0;
    std::int64_t page = 0;
};

// A record the service created or updated, with its message.
template <class T>
struct PayloadCreated
{
    // The braces value-initialize the record, so a T made of plain numbers starts at zero instead
    // of holding indeterminate values.
    T doc {};
    std::string message;
};

// A plain success answer.
struct PayloadGenericSuccess
{
    bool success = false;
    std::optional<std::string> message;
};

} // namespace qv

template <class T>
struct qv::JsonSchema<qv::PayloadCollection<T>>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for PayloadCollection";
    static constexpr auto keys = std::tuple {
        qv::key ("docs", &qv::PayloadCollection<T>::docs),
        qv::key ("totalDocs", &qv::PayloadCollection<T>::totalDocs),
        qv::key ("page", &qv::PayloadCollection<T>::page),
    };
};

template <class T>
struct qv::JsonSchema<qv::PayloadCreated<T>>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for PayloadCreated";
    static constexpr auto keys = std::tuple {
        qv::key ("doc", &qv::PayloadCreated<T>::doc),
        qv::key ("message", &qv::PayloadCreated<T>::message),
    };
};

template <>
struct qv::JsonSchema<qv::PayloadGenericSuccess>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for PayloadGenericSuccess";
    // The optional key matches the std::optional member, so an answer without a message still
    // fits.
    static constexpr auto keys = std::tuple {
        qv::key ("success", &qv::PayloadGenericSuccess::success),
        qv::optionalKey ("message", &qv::PayloadGenericSuccess::message),
    };
};
