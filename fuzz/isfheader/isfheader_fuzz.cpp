// The ISF header parser on untrusted shader files (downloaded shaders, files beside a project).
// Every failure is an ISF error value, never an exception.

#include "render/isf/ISFHeader.h"
#include "support/FuzzInput.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto parsed = qv::parseISFShader (qv::fuzz::textOf (data, size));
    if (parsed)
    {
        const auto& header = parsed->header;
        if (header.passes.empty())
            qv::fuzz::fail ("a parsed header without a pass");
        if (header.inputs.size() > qv::ISFHeaderLimits::maxInputs || header.passes.size() > qv::ISFHeaderLimits::maxPasses
            || header.imported.size() > qv::ISFHeaderLimits::maxImported)
            qv::fuzz::fail ("a parsed header beyond its bounds");
    }
    else if (parsed.error().message.empty())
    {
        qv::fuzz::fail ("a refused header without a reason");
    }
    return 0;
}
