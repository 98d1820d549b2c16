// The ISF source to GLSL translation, without a GPU: every shader whose header parses is
// translated for the core profile, with the default vertex stage at GLSL 3.30 and with its own
// code as a custom vertex stage at 4.50. The translation is pure and reports nothing: it must
// neither throw nor crash on any source.

#include "render/isf/ISFHeader.h"
#include "render/isf/ISFTranslator.h"
#include "support/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <optional>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto parsed = qv::parseISFShader (qv::fuzz::textOf (data, size));
    if (! parsed)
        return 0;

    const auto withDefaultVertex = qv::translateISF (*parsed, std::nullopt, 330);
    const auto withCustomVertex = qv::translateISF (*parsed, parsed->code, 450);
    if (withDefaultVertex.fragment.empty() || withDefaultVertex.vertex.empty() || ! withCustomVertex.customVertexShader)
        qv::fuzz::fail ("a translation without both stages");
    return 0;
}
