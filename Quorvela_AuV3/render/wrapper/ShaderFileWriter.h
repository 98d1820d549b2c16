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

// The writer that records read on this thread use while the scope lives: reading a scene over
// an online shader writes its files again. Scopes nest; the innermost one counts. Without one,
// such a record cannot be read. Lives on the stack of the reading thread.
class ScopedShaderFileWriter
{
public:
    explicit ScopedShaderFileWriter (const ShaderFileWriter& writer) noexcept;
    ~ScopedShaderFileWriter();

    ScopedShaderFileWriter (const ScopedShaderFileWriter&) = delete;
    ScopedShaderFileWriter& operator= (const ScopedShaderFileWriter&) = delete;

    // The innermost scope's writer on the calling thread, or null.
    static const ShaderFileWriter* current() noexcept;

private:
    const ShaderFileWriter* outer;
};

} // namespace qv
