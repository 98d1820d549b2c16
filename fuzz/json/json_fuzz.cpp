// JSON parsing of untrusted text under the default bounds. The only error is DecodingError; a
// document that parses must read back unchanged from the text we would write for it.

#include "platform/coding/DecodingError.h"
#include "platform/coding/Json.h"
#include "support/FuzzInput.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    qv::Json document;
    try
    {
        document = qv::parseJson (qv::fuzz::textOf (data, size));
    }
    catch (const qv::DecodingError&)
    {
        return 0;
    }

    if (qv::parseJson (qv::prettyJson (document)) != document)
        qv::fuzz::fail ("parsed JSON does not read back from its own text");
    return 0;
}
