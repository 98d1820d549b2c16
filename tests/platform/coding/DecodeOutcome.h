#pragma once

#include "platform/coding/JsonCoder.h"

#include <string>

namespace qv::test {

// Decodes text as T and gives the result re-encoded as compact JSON, or the error's one-line
// description, so tables of cases can state either outcome as one string.
template <class T>
std::string decodeOutcome (const char* text)
{
    try
    {
        return toJson (decodeJsonText<T> (text)).dump();
    }
    catch (const DecodingError& error)
    {
        return error.describe();
    }
}

} // namespace qv::test
