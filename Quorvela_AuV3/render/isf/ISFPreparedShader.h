#pragma once

#include "render/isf/ISFHeader.h"
#include "render/isf/ISFImageFile.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// A shader as far as it can be loaded without the GPU: its text read and parsed, and (once
// decodeImportedImages has run) the images it imports decoded. Made on any thread and moved to
// the render thread, which only builds the program and uploads the pixels. A plain value.
struct ISFPreparedShader
{
    ISFShaderSource shader;
    std::optional<std::string> vertexShader;
    // Where imported images are looked for: the shader file's folder.
    std::filesystem::path folder;
    // The shader file, when it was read from one.
    std::optional<std::filesystem::path> file;
    // Parallel to the header's imported images, once decoded.
    std::vector<ISFImagePixels> importedImages;

    bool needsImages() const noexcept { return importedImages.size() != shader.header.imported.size(); }
};

// Reads the shader file and the .vs of the same base name beside it, when there is one, and
// parses them; the images are not decoded yet. Errors say which file could not be read.
ISFResult<ISFPreparedShader> readISFShaderFile (const std::filesystem::path& file);

// Parses shader text in memory; imported images are to be looked for in the folder given.
ISFResult<ISFPreparedShader> readISFShaderSource (std::string_view fragmentShader,
                                                  std::optional<std::string_view> vertexShader,
                                                  const std::filesystem::path& folder);

// Decodes every image the shader imports, each from a file inside the shader's folder and within
// the image bounds. The slow part of loading; any thread but the render thread's.
ISFResult<void> decodeImportedImages (ISFPreparedShader& prepared);

} // namespace qv
