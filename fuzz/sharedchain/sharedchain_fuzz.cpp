// Shared chain text as it is pasted or downloaded: a chain record, a chain preset record or
// chain code, tried in that order. Failure is a null preset, never an exception.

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
        const auto preset = qv::SharedChainReader::readSharedChain (qv::fuzz::textOf (data, size));
        (void) preset;
    }
    qv::fuzz::settleQueues();
    return 0;
}
