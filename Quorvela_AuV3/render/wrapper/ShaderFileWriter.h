#pragma once

#include <filesystem>
#include <optional>

namespace qv {

class ISFShaderResponse;

// Where the sources of an online shader become files that a scene can load: the user's shader
// folder, or its temporary sibling. Implementations say which threads may call them.
class ShaderFileWriter
{
public:
    virtual ~ShaderFileWriter() = default;

    // Writes the shader's fragment source (and its vertex source when it has one) and gives the
    // path of the fragment file, or none when it could not be written.
    virtual std::optional<std::filesystem::path> writeShaderFiles (const ISFShaderResponse& shader,
                                                                   bool temporary) const = 0;
};

} // namespace qv
