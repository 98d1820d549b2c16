#include "render/wrapper/ShaderFileWriter.h"

namespace qv {

namespace {

// Per thread, so that a project read on one thread never writes into another's folder.
thread_local const ShaderFileWriter* innermost = nullptr;

} // namespace

ScopedShaderFileWriter::ScopedShaderFileWriter (const ShaderFileWriter& writer) noexcept
    : outer (innermost)
{
    innermost = &writer;
}

ScopedShaderFileWriter::~ScopedShaderFileWriter()
{
    innermost = outer;
}

const ShaderFileWriter* ScopedShaderFileWriter::current() noexcept
{
    return innermost;
}

} // namespace qv
