#include "render/isf/ISFImageFile.h"

#include <stb_image.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>

namespace qv {

ISFResult<std::vector<std::uint8_t>> readISFFile (const std::filesystem::path& file, std::size_t maxBytes)
{
    std::error_code error;
    if (! std::filesystem::is_regular_file (file, error))
        return failure (ISFError { "The file \"" + file.string() + "\" does not exist or is not a regular file.", 0 });
    const auto size = std::filesystem::file_size (file, error);
    if (error)
        return failure (ISFError { "The file \"" + file.string() + "\" cannot be read: " + error.message() + ".", 0 });
    if (size > maxBytes)
        return failure (ISFError { "The file \"" + file.string() + "\" is larger than " + std::to_string (maxBytes / 1024) + " KiB.", 0 });

    std::ifstream stream (file, std::ios::binary);
    if (! stream)
        return failure (ISFError { "The file \"" + file.string() + "\" cannot be opened: " + std::strerror (errno) + ".", 0 });
    std::vector<std::uint8_t> bytes (static_cast<std::size_t> (size));
    stream.read (reinterpret_cast<char*> (bytes.data()), static_cast<std::streamsize> (bytes.size()));
    if (stream.gcount() != static_cast<std::streamsize> (bytes.size()))
        return failure (ISFError { "The file \"" + file.string() + "\" could not be read to its end.", 0 });
    return bytes;
}

ISFResult<ISFImagePixels> decodeISFImage (const std::vector<std::uint8_t>& data)
{
    if (data.empty() || data.size() > static_cast<std::size_t> (std::numeric_limits<int>::max()))
        return failure (ISFError { "The image data is empty or too large.", 0 });

    const auto* bytes = data.data();
    const int length = static_cast<int> (data.size());
    int width = 0, height = 0, channels = 0;
    // The size is checked before anything is decoded, so a small file cannot claim a huge image.
    if (stbi_info_from_memory (bytes, length, &width, &height, &channels) == 0)
        return failure (ISFError { std::string ("The image cannot be decoded: ") + stbi_failure_reason() + ".", 0 });
    if (width < 1 || height < 1 || width > ISFImageLimits::maxSide || height > ISFImageLimits::maxSide)
        return failure (ISFError { "The image is " + std::to_string (width) + "x" + std::to_string (height) + " pixels; at most "
                                   + std::to_string (ISFImageLimits::maxSide) + " a side can be used.", 0 });

    const std::unique_ptr<stbi_uc, decltype (&stbi_image_free)> pixels (
        stbi_load_from_memory (bytes, length, &width, &height, &channels, 4), &stbi_image_free);
    if (pixels == nullptr)
        return failure (ISFError { std::string ("The image cannot be decoded: ") + stbi_failure_reason() + ".", 0 });

    // Decoders give the top row first; textures want the bottom row first.
    ISFImagePixels image;
    image.width = width;
    image.height = height;
    const auto rowBytes = static_cast<std::size_t> (width) * 4;
    image.rgba.resize (rowBytes * static_cast<std::size_t> (height));
    for (int row = 0; row < height; ++row)
        std::memcpy (image.rgba.data() + static_cast<std::size_t> (height - 1 - row) * rowBytes,
                     pixels.get() + static_cast<std::size_t> (row) * rowBytes, rowBytes);
    return image;
}

ISFResult<ISFImagePixels> loadISFImage (const std::filesystem::path& file)
{
    auto bytes = readISFFile (file, ISFImageLimits::maxFileBytes);
    if (! bytes)
        return failure (bytes.error());
    auto image = decodeISFImage (bytes.value());
    if (! image)
        return failure (ISFError { "The image file \"" + file.string() + "\" cannot be used: " + image.error().message, 0 });
    return image;
}

} // namespace qv
