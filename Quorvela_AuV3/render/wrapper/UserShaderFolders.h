#pragma once

#include "render/wrapper/ShaderFileWriter.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace qv {

// The process's writer of online shaders' files, which every reader of a record reaches: the
// user's shader folder of the moment (Documents/Quorvela/shaders, or shadersTemp), resolved from
// the environment at every write and made when missing, like the rest of the user folder tree.
// So a chain copied, pasted, shared or read from a saved preset writes its shaders' files as a
// project read does. Holds nothing; any thread.
class UserShaderFolders final : public ShaderFileWriter
{
public:
    static constexpr std::string_view shadersFolderName = "shaders";
    static constexpr std::string_view temporaryFolderName = "shadersTemp";

    static const UserShaderFolders& shared() noexcept;

    // Documents/Quorvela/shaders (or shadersTemp) as the environment gives it now; not made.
    static std::filesystem::path folder (bool temporary);

    // Makes the folder asked for and writes the files there; none, after a console line, when
    // the folder cannot be made or the fragment file cannot be written.
    std::optional<std::filesystem::path> writeShaderFiles (const ISFShaderResponse& shader,
                                                           bool temporary) const override;
};

} // namespace qv
