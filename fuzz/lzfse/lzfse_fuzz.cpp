// LZFSE decoding of untrusted streams, as chain codes bring them. The only error the decoder may
// report is LzfseError; what it does decode must survive our own encoder's round trip.

#include "platform/compression/Lzfse.h"
#include "support/FuzzInput.h"

#include <cstddef>
#include <cstdint>

namespace {

// The cap chain codes decode under.
constexpr std::size_t maxOutput = 16u << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> decoded;
    try
    {
        decoded = qv::lzfseDecode (qv::fuzz::bytesOf (data, size), maxOutput);
    }
    catch (const qv::LzfseError&)
    {
        return 0;
    }

    if (decoded.size() > maxOutput)
        qv::fuzz::fail ("LZFSE output beyond the cap");
    if (qv::lzfseDecode (qv::lzfseEncode (decoded), maxOutput) != decoded)
        qv::fuzz::fail ("LZFSE re-encoding does not decode back");
    return 0;
}
