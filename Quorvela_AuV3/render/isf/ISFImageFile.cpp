/*
 * Turns an image file into pixel rows and works out which file a shader's image path leads to.
 * loadISFImage chains the steps: readISFFile brings the bytes in under a size limit, then
 * decodeISFImage decodes them and flips the rows. importedImageFile stands apart; it resolves and
 * checks a path without opening the file. Failures come back as error values.
 */
#include "render/isf/ISFImageFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

namespace qv {

ISFResult<std::vector<std::uint8_t>> readISFFile (const std::filesystem::path& file, std::size_t maxBytes)
{
    std::error_code error;
    // A failed status query also gives false here, so one message covers missing files, folders
    // and devices.
    if (! std::filesystem::is_regular_file (file, error))
        return failure (ISFError { "The file \"" + file.string() + "\" does not exist or is not a regular file.", 0 });
    const auto size = std::filesystem::file_size (file, error);
    if (error)
        return failure (ISFError { "The file \"" + file.string() + "\" cannot be read: " + error.message() + ".", 0 });
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (size > maxBytes)
        return failure (ISFError { "The file \"" + file.string() + "\" is larger than " + std::to_string (maxBytes / 1024) + " KiB.", 0 });

    std::ifstream stream (file, std::ios::binary);
    if (! stream)
        return failure (ISFError { "The file \"" + file.string() + "\" cannot be opened: " + std::strerror (errno) + ".", 0 });
    std::vector<std::uint8_t> bytes (static_cast<std::size_t> (size));
    stream.read (reinterpret_cast<char*> (bytes.data()), static_cast<std::streamsize> (bytes.size()));
    // Catches a file that shrank after it was measured. If it grew instead, just the measured
    // bytes are taken, so the limit still holds.
    if (stream.gcount() != static_cast<std::streamsize> (bytes.size()))
        return failure (ISFError { "The file \"" + file.string() + "\" could not be read to its end.", 0 });
    return bytes;
}

ISFResult<ISFImagePixels> decodeISFImage (const std::vector<std::uint8_t>& data)
{
    auto decoded = decodeImage (data, ISFImageLimits::bounds);
    if (! decoded)
        return failure (ISFError { decoded.error().message, 0 });

    // Decoders give the top row first; textures want the bottom row first.
    ISFImagePixels image;
    image.width = decoded->width;
    image.height = decoded->height;
    const auto rowBytes = static_cast<std::size_t> (image.width) * 4;
    image.rgba.resize (decoded->rgba.size());
    // With a height of 3, decoded row 0 lands in row 2, row 1 stays and row 2 lands in row 0.
    for (int row = 0; row < image.height; ++row)
        std::memcpy (image.rgba.data() + static_cast<std::size_t> (image.height - 1 - row) * rowBytes,
                     decoded->rgba.data() + static_cast<std::size_t> (row) * rowBytes, rowBytes);
    return image;
}

ISFResult<std::filesystem::path> importedImageFile (const std::filesystem::path& shaderFolder, std::string_view path)
{
    const auto refused = [path] {
        return failure (ISFError { "Its PATH \"" + std::string (path) + "\" lies outside the shader's folder.", 0 });
    };

    // Both sides resolved the same way, symbolic links and ".." included, so only the place a
    // path really leads to counts. Nothing here depends on whether the file itself exists.
    std::error_code error;
    auto folder = std::filesystem::weakly_canonical (std::filesystem::absolute (shaderFolder, error), error);
    if (error)
        return refused();
    // A trailing separator leaves an empty last element, which would match nothing in the file's
    // path and refuse files inside the folder.
    if (folder.filename().empty())
        folder = folder.parent_path();
    // An absolute path replaces the folder in this join, so it passes only if it leads back
    // inside.
    const auto file = std::filesystem::weakly_canonical (folder / std::filesystem::path (path), error);
    if (error)
        return refused();

    // Compared element by element: for the folder /a/foo, /a/foobar/x.png differs at the second
    // name, though its text starts the same. The whole folder must match and a non-empty element
    // must follow, so the folder itself is refused too.
    const auto [inFolder, inFile] = std::mismatch (folder.begin(), folder.end(), file.begin(), file.end());
    if (inFolder != folder.end() || inFile == file.end() || inFile->empty())
        return refused();
    return file;
}

ISFResult<ISFImagePixels> loadISFImage (const std::filesystem::path& file)
{
    auto bytes = readISFFile (file, ISFImageLimits::maxFileBytes);
    if (! bytes)
        return failure (bytes.error());
    auto image = decodeISFImage (bytes.value());
    // The decoder sees only bytes, so the file is named here; read errors already name it and pass
    // through unchanged.
    if (! image)
        return failure (ISFError { "The image file \"" + file.string() + "\" cannot be used: " + image.error().message, 0 });
    return image;
}

} // namespace qv
