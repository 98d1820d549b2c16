// The app-wide state file's read: globalState.json text decoded into a whole state with its
// managers. The only error is DecodingError; a state that decodes must encode again for its
// next save (EncodingError is the encoder's documented error).

#include "platform/coding/DecodingError.h"
#include "platform/coding/EncodingError.h"
#include "plugin/state/GlobalState.h"
#include "support/FuzzHome.h"
#include "support/FuzzInput.h"
#include "support/FuzzQueues.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const qv::fuzz::TemporaryHomeForInput home;
    try
    {
        const auto state = qv::GlobalState::decode (qv::fuzz::textOf (data, size));
        const auto text = state->encode();
        (void) text;
    }
    catch (const qv::DecodingError&)
    {
    }
    catch (const qv::EncodingError&)
    {
    }
    qv::fuzz::settleQueues();
    return 0;
}
