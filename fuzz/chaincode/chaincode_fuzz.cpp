// The whole decode of a shared chain code: base64 text of an LZFSE stream that holds the JSON of
// a chain preset. The input is the compressed stream; the harness writes it as the base64 text a
// user pastes, so the fuzzer mutates the stream rather than spending its runs on text that is no
// base64 at all (the base64 harness covers that). Failure is a null preset, never an exception.

#include "platform/coding/Base64.h"
#include "project/ChainPreset.h"
#include "project/SharedChainReader.h"
#include "support/FuzzHome.h"
#include "support/FuzzInput.h"
#include "support/FuzzQueues.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const qv::fuzz::TemporaryHomeForInput home;
    {
        const auto code = qv::base64Encode (qv::fuzz::bytesOf (data, size));
        const auto preset = qv::SharedChainReader::readSharedChain (code);
        (void) preset;
    }
    qv::fuzz::settleQueues();
    return 0;
}
