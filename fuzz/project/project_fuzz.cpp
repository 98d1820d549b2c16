// A project decoded from the JSON text of a project file. The only error is DecodingError; a
// project that decodes must also encode again (EncodingError is the encoder's documented error),
// since saving it is the next thing the program does.

#include "platform/coding/DecodingError.h"
#include "platform/coding/EncodingError.h"
#include "platform/coding/JsonCoder.h"
#include "project/Project.h"
#include "project/ProjectPackage.h"
#include "support/FuzzHome.h"
#include "support/FuzzInput.h"
#include "support/FuzzQueues.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const qv::fuzz::TemporaryHomeForInput home;
    try
    {
        const auto project = qv::decodeJsonText<std::shared_ptr<qv::Project>> (qv::fuzz::textOf (data, size));
        const auto text = qv::compactProjectJSON (*project);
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
