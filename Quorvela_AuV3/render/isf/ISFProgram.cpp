/*
 * Translates a parsed ISF shader to GLSL, links it, and looks up the uniforms the renderer will
 * set. Locations and sampler slots are stored in header order, so the renderer can pair them with
 * its own lists by index. Texture units are handed out from one running counter across inputs,
 * targets and imported images, and the total is checked against the GPU's limit at the end.
 */
#include "render/isf/ISFProgram.h"

#include "platform/gl/GLProgramBuilder.h"
#include "render/isf/GLSLTokens.h"
#include "render/isf/ISFTranslator.h"

#include <string>

namespace qv {

namespace {

bool isImageKind (ISFInputType type) noexcept
{
    return type == ISFInputType::image || type == ISFInputType::audio || type == ISFInputType::audioFFT;
}

} // namespace

namespace {

// Whether the code may discard a fragment, in its own statements or inside a macro.
bool mayDiscard (std::string_view code)
{
    for (const auto& token : tokenizeGLSL (code))
    {
        if (token.kind == GLSLToken::Kind::identifier && token.is ("discard"))
            return true;
        // A directive arrives as one token, so "#define KILL discard" is searched as text. A
        // longer word containing "discard" matches too, which costs a clear and no correctness.
        if (token.kind == GLSLToken::Kind::directive && token.text.find ("discard") != std::string::npos)
            return true;
    }
    return false;
}

} // namespace

ISFResult<ISFProgram> ISFProgram::build (const ISFShaderSource& shader, std::optional<std::string_view> vertexShader, int glslVersion)
{
    const auto source = translateISF (shader, vertexShader, glslVersion);
    auto built = buildGLProgram (source.vertex, source.fragment);
    if (! built)
        return failure (describeBuildError (built.error()));

    ISFProgram result;
    result.program = std::move (built).value();
    result.defaultVertexStage = ! vertexShader.has_value();
    // A shader's own vertex stage may leave parts of the target uncovered, so it rules this out
    // whatever the fragment code does.
    result.coversEveryPixel = result.defaultVertexStage && ! mayDiscard (shader.code);
    const GLuint name = result.program.get();
    const auto locate = [name] (const std::string& uniform) { return glGetUniformLocation (name, uniform.c_str()); };

    result.passIndex = locate ("PASSINDEX");
    result.renderSize = locate ("RENDERSIZE");
    result.time = locate ("TIME");
    result.timeDelta = locate ("TIMEDELTA");
    result.frameIndex = locate ("FRAMEINDEX");
    result.date = locate ("DATE");

    // 16 is the starting value and stands if the query writes nothing.
    GLint maxUnits = 16;
    glGetIntegerv (GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &maxUnits);
    int nextUnit = 0;
    // Call order decides the units. If the first image input's sampler was optimised away, it
    // keeps unit -1 and the next active sampler gets unit 0.
    const auto slotFor = [&] (const std::string& headerName) {
        ISFSamplerSlot slot;
        slot.sampler = locate (isfUniformName (headerName));
        slot.rect = locate ("_" + headerName + "_imgRect");
        // Only samplers the compiler kept need a unit.
        if (slot.sampler >= 0)
            slot.unit = nextUnit++;
        return slot;
    };

    const auto& header = shader.header;
    for (const auto& input : header.inputs)
    {
        if (isImageKind (input.type))
        {
            // Both vectors grow by one for each input, whichever branch runs. That keeps index i
            // meaning the same input in both.
            result.inputs.push_back (-1);
            result.inputSamplers.push_back (slotFor (*input.name));
        }
        else
        {
            result.inputs.push_back (locate (isfUniformName (*input.name)));
            result.inputSamplers.push_back ({});
        }
    }
    for (const auto& target : header.targets)
        result.targets.push_back (slotFor (target.name));
    for (const auto& image : header.imported)
        result.imported.push_back (slotFor (image.name));

    result.unitCount = nextUnit;
    // Using exactly maxUnits is allowed: with 16 units, 16 samplers pass and 17 are refused.
    if (nextUnit > maxUnits)
        return failure (ISFError { "The shader samples " + std::to_string (nextUnit) + " images at once; the GPU can bind "
                                   + std::to_string (maxUnits) + ".", 0 });
    return result;
}

} // namespace qv
