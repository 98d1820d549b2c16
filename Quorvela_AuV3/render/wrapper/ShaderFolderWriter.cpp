#include "render/wrapper/ShaderFolderWriter.h"

#include "platform/Console.h"
#include "platform/files/AtomicFile.h"
#include "platform/gl/GLProgramBuilder.h"
#include "render/wrapper/ISFShaderResponse.h"

#include <system_error>

namespace qv {

namespace {

constexpr std::size_t idCharacters = 7;
constexpr std::string_view idSeparator = "-id-";
constexpr std::string_view writeFailure = "ERROR WRITING TO FILE";

// Room for the extension and for the temporary sibling the atomic write makes beside the file,
// within the longest file name most file systems take (255 bytes).
constexpr std::size_t maxBaseNameBytes = 200;

bool isContinuationByte (char byte) noexcept
{
    return (static_cast<unsigned char> (byte) & 0xc0) == 0x80;
}

// The first n characters (UTF-8 code points) of the text, never half of one.
std::string_view firstCharacters (std::string_view text, std::size_t n) noexcept
{
    std::size_t end = 0;
    for (std::size_t count = 0; end < text.size() && count < n; ++count)
    {
        ++end;
        while (end < text.size() && isContinuationByte (text[end]))
            ++end;
    }
    return text.substr (0, end);
}

// The text cut to at most that many bytes, at a character boundary.
std::string_view firstBytes (std::string_view text, std::size_t bytes) noexcept
{
    if (text.size() <= bytes)
        return text;
    std::size_t end = bytes;
    while (end > 0 && isContinuationByte (text[end]))
        --end;
    return text.substr (0, end);
}

// Separators, NUL and control characters cannot stand in a file name that must stay one name.
std::string safeComponent (std::string_view text)
{
    std::string safe (text);
    for (auto& each : safe)
    {
        const auto byte = static_cast<unsigned char> (each);
        if (each == '/' || each == '\\' || byte < 0x20 || byte == 0x7f)
            each = '_';
    }
    return safe;
}

bool isAsciiSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::size_t nonBlankCharacters (std::string_view text) noexcept
{
    std::size_t count = 0;
    for (const char c : text)
        if (! isAsciiSpace (c) && ! isContinuationByte (c))
            ++count;
    return count;
}

// Writes the file in place of one of that name; false after the console line when it cannot.
bool writeSource (const std::filesystem::path& file, std::string_view source)
{
    // Sources come from outside; no shader builds from more than this.
    if (source.size() > maxShaderSourceLength)
    {
        consoleLine (std::string (writeFailure) + " " + file.string() + ": the source is too long");
        return false;
    }
    try
    {
        writeFileAtomically (file, source);
        return true;
    }
    catch (const std::exception& error)
    {
        consoleLine (std::string (writeFailure) + " " + error.what());
        return false;
    }
}

} // namespace

ShaderFolderWriter::ShaderFolderWriter (std::filesystem::path shaderFolder, std::filesystem::path temporaryFolder)
    : shaders (std::move (shaderFolder)), temporaryShaders (std::move (temporaryFolder))
{
}

std::string ShaderFolderWriter::baseName (std::string_view title, std::string_view id)
{
    const auto suffix = safeComponent (std::string (idSeparator) + std::string (firstCharacters (id, idCharacters)));
    const auto titleRoom = suffix.size() < maxBaseNameBytes ? maxBaseNameBytes - suffix.size() : 0;
    return safeComponent (firstBytes (title, titleRoom)) + suffix;
}

std::optional<std::filesystem::path> ShaderFolderWriter::writeShaderFiles (const ISFShaderResponse& shader,
                                                                           bool temporary) const
{
    const auto& folder = temporary ? temporaryShaders : shaders;
    const auto base = baseName (shader.title(), shader.id());
    const auto fragmentFile = folder / (base + ".fs");
    const auto vertexFile = folder / (base + ".vs");

    if (! writeSource (fragmentFile, shader.rawFragmentSource()))
        return std::nullopt;

    if (nonBlankCharacters (shader.rawVertexSource()) >= minimumVertexCharacters)
    {
        // The fragment file is written, so the scene can load; a missing vertex file only
        // means the default vertex stage, as with the short source.
        writeSource (vertexFile, shader.rawVertexSource());
    }
    else
    {
        std::error_code ignored;
        std::filesystem::remove (vertexFile, ignored);
    }
    return fragmentFile;
}

} // namespace qv
