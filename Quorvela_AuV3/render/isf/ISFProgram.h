#pragma once

#include "platform/gl/GLObjects.h"
#include "render/isf/ISFError.h"
#include "render/isf/ISFHeader.h"

#include <optional>
#include <string_view>
#include <vector>

namespace qv {

// Where a sampler of the program reads from: its texture unit and the locations of the sampler
// and of its _<name>_imgRect. Inactive uniforms have location -1.
struct ISFSamplerSlot
{
    GLint sampler = -1;
    GLint rect = -1;
    int unit = -1;
};

// The linked program of an ISF shader and the locations of every uniform the runtime sets.
// Made, used and destroyed on the render thread with the shared context current.
class ISFProgram
{
public:
    // Translates and builds; a build failure is an error in the shader's own lines.
    static ISFResult<ISFProgram> build (const ISFShaderSource& shader, std::optional<std::string_view> vertexShader, int glslVersion);

    GLuint name() const noexcept { return program.get(); }

    GLint passIndex = -1;
    GLint renderSize = -1;
    GLint time = -1;
    GLint timeDelta = -1;
    GLint frameIndex = -1;
    GLint date = -1;
    // Parallel to the header's inputs: the value uniform, or for image kinds its sampler slot.
    std::vector<GLint> inputs;
    std::vector<ISFSamplerSlot> inputSamplers;
    // Parallel to the header's targets and imported images.
    std::vector<ISFSamplerSlot> targets;
    std::vector<ISFSamplerSlot> imported;
    // Texture units the samplers take, from unit 0.
    int unitCount = 0;
    // True when every pixel of a pass's target is written: the default vertex stage covers the
    // target and the shader never discards. Such passes need no clear before they draw.
    bool coversEveryPixel = false;
    // True for the built-in vertex stage, whose outputs follow the corners linearly: its passes
    // draw the full-screen triangle. A shader's own vertex stage gets the quad it was written for.
    bool defaultVertexStage = false;

    // Takes the program away, to be deleted elsewhere.
    GLProgram release() noexcept { return std::move (program); }

private:
    GLProgram program;
};

} // namespace qv
