// Strict base64 decoding of untrusted text: every byte sequence has exactly one accepted text, so
// whatever decodes must encode back to the very same text.

#include "platform/coding/Base64.h"
#include "support/FuzzInput.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto text = qv::fuzz::textOf (data, size);
    const auto decoded = qv::base64Decode (text);
    if (decoded.has_value() && qv::base64Encode (*decoded) != text)
        qv::fuzz::fail ("base64 text accepted that is not the encoding of what it decodes to");
    return 0;
}
