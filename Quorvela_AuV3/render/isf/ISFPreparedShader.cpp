/*
 * Turns a shader file or shader text into an ISFPreparedShader without touching the GPU. Reading a
 * file ends in the same parsing step as text in memory, which also records the folder for imports.
 * Decoding the images is a separate, later step that looks in that folder, so it has to run on an
 * already parsed shader.
 */
#include "render/isf/ISFPreparedShader.h"

#include <utility>

namespace qv {

namespace {

ISFResult<std::string> readText (const std::filesystem::path& file)
{
    auto bytes = readISFFile (file, ISFHeaderLimits::maxFileBytes);
    if (! bytes)
        return failure (bytes.error());
    return std::string (bytes.value().begin(), bytes.value().end());
}

} // namespace

ISFResult<ISFPreparedShader> readISFShaderFile (const std::filesystem::path& file)
{
    const auto fragment = readText (file);
    // The reader's message is wrapped so the user can tell this failure from one in the vertex
    // shader below.
    if (! fragment)
        return failure (ISFError { "The shader cannot be read: " + fragment.error().message, 0 });

    std::optional<std::string> vertex;
    auto vertexPath = file;
    vertexPath.replace_extension (".vs");
    // With an error_code, exists() does not throw. A path that cannot be examined counts as having
    // no vertex shader.
    std::error_code ignored;
    if (std::filesystem::exists (vertexPath, ignored))
    {
        auto text = readText (vertexPath);
        if (! text)
            return failure (ISFError { "The vertex shader beside it cannot be read: " + text.error().message, 0 });
        vertex = std::move (text).value();
    }

    auto prepared = readISFShaderSource (fragment.value(), vertex, file.parent_path());
    if (prepared)
        prepared->file = file;
    return prepared;
}

ISFResult<ISFPreparedShader> readISFShaderSource (std::string_view fragmentShader,
                                                  std::optional<std::string_view> vertexShader,
                                                  const std::filesystem::path& folder)
{
    auto parsed = parseISFShader (fragmentShader);
    if (! parsed)
        return failure (parsed.error());
    // Text handed in directly has not been through readText, so the file limit is applied to it
    // here.
    if (vertexShader && vertexShader->size() > ISFHeaderLimits::maxFileBytes)
        return failure (ISFError { "The vertex shader is larger than " + std::to_string (ISFHeaderLimits::maxFileBytes / 1024) + " KiB.", 0 });

    ISFPreparedShader prepared;
    prepared.shader = std::move (parsed).value();
    if (vertexShader)
        prepared.vertexShader = std::string (*vertexShader);
    prepared.folder = folder;
    return prepared;
}

ISFResult<void> decodeImportedImages (ISFPreparedShader& prepared)
{
    // Filled aside and moved in at the end: a failure halfway leaves importedImages as it was, and
    // a second run replaces the list instead of doubling it.
    std::vector<ISFImagePixels> images;
    for (const auto& image : prepared.shader.header.imported)
    {
        const auto fail = [&image] (const ISFError& error) {
            return failure (ISFError { "Imported image \"" + image.name + "\": " + error.message, 0 });
        };
        const auto file = importedImageFile (prepared.folder, image.path);
        if (! file)
            return fail (file.error());
        auto pixels = loadISFImage (*file);
        if (! pixels)
            return fail (pixels.error());
        images.push_back (std::move (pixels).value());
    }
    prepared.importedImages = std::move (images);
    return {};
}

} // namespace qv
