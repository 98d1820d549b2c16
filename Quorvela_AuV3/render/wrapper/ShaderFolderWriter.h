#pragma once

#include "render/wrapper/ShaderFileWriter.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// Writes an online shader's sources into one of two folders (the shader folder, or the
// temporary one) as <title>-id-<first 7 characters of the id>.fs and .vs. The name comes from
// outside text, so it is reduced to one safe file name inside the folder. Files of the same
// name are replaced. Holds only the two folders; any thread.
class ShaderFolderWriter final : public ShaderFileWriter
{
public:
    // A vertex source with fewer characters than this, not counting white space, is no shader
    // and writes no ".vs" file.
    static constexpr std::size_t minimumVertexCharacters = 34;

    ShaderFolderWriter (std::filesystem::path shaderFolder, std::filesystem::path temporaryFolder);

    // The fragment file's path; none, after a console line, when it could not be written (the
    // vertex file is then not attempted). A vertex source too short to write removes an older
    // ".vs" of the same name, which the scene would otherwise load beside the new fragment file.
    std::optional<std::filesystem::path> writeShaderFiles (const ISFShaderResponse& shader,
                                                           bool temporary) const override;

    // The file name without extension that a shader of this title and id is written under.
    static std::string baseName (std::string_view title, std::string_view id);

private:
    std::filesystem::path shaders;
    std::filesystem::path temporaryShaders;
};

} // namespace qv
