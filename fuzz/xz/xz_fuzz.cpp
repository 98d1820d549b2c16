// xz decoding of untrusted streams: directly, and as the LZMA path of chain codes takes it
// (base64 text of the stream, decoded to UTF-8 text). The only error the decoder may report is
// XzError; the chain code path reports failure as an empty result.

#include "platform/coding/Base64.h"
#include "platform/compression/Xz.h"
#include "project/ChainCode.h"
#include "support/FuzzInput.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto stream = qv::fuzz::bytesOf (data, size);
    try
    {
        const auto decoded = qv::xzDecode (stream, qv::maxDecompressedTextSize);
        if (decoded.size() > qv::maxDecompressedTextSize)
            qv::fuzz::fail ("xz output beyond the cap");
    }
    catch (const qv::XzError&)
    {
    }

    const auto text = qv::decompressFromBase64 (qv::CompressionAlgorithm::lzma, qv::base64Encode (stream));
    if (text.has_value() && text->size() > qv::maxDecompressedTextSize)
        qv::fuzz::fail ("chain code text beyond the cap");
    return 0;
}
