#pragma once

#include "platform/coding/JsonCoder.h"
#include "support/DecodingConsole.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qv::test {

// What a failed decode left behind: the error's description, the one-line descriptions of the
// error it wraps and of the innermost failure, and everything printed to the console meanwhile.
struct DecodeFailure
{
    std::string description;
    std::string underlying;
    std::string innermost;
    std::string console;
};

// Decodes text as T with the console captured; none when decoding succeeds.
template <class T>
std::optional<DecodeFailure> decodeFailure (const std::string& text)
{
    testing::internal::CaptureStderr();
    try
    {
        [[maybe_unused]] const auto decoded = decodeJsonText<T> (text);
        testing::internal::GetCapturedStderr();
        return std::nullopt;
    }
    catch (const DecodingError& error)
    {
        auto console = testing::internal::GetCapturedStderr();
        return DecodeFailure { error.description(),
                               error.underlying() != nullptr ? error.underlying()->describe() : std::string(),
                               innermostDescription (error),
                               std::move (console) };
    }
}

} // namespace qv::test
