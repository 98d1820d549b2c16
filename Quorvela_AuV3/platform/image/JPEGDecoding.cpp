// JPEG through libjpeg-turbo's TurboJPEG interface, which catches libjpeg's error exits (its
// longjmp stays inside the library) and returns them as error codes.

#include "platform/image/ImageCodecs.h"

#include <turbojpeg.h>

#include <memory>
#include <string>

namespace qv::imagecodecs {

namespace {

struct HandleDeleter
{
    void operator() (void* handle) const noexcept { tjDestroy (handle); }
};
using DecompressHandle = std::unique_ptr<void, HandleDeleter>;

// Warnings (corrupt data the library would paper over with grey) fail the decode, and progressive
// files may have only so many scans, so a small file cannot keep the decoder busy for long.
constexpr int decodeFlags = TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;

ImageError errorOf (void* handle)
{
    return { std::string ("The JPEG image cannot be decoded: ") + tjGetErrorStr2 (handle) + "." };
}

ImageResult<ImageHeader> headerOf (void* handle, std::span<const std::uint8_t> bytes)
{
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3 (handle, bytes.data(), static_cast<unsigned long> (bytes.size()), &width, &height,
                             &subsampling, &colorspace) != 0)
        return failure (errorOf (handle));
    return ImageHeader { ImageFormat::jpeg, width, height };
}

ImageResult<DecompressHandle> newHandle()
{
    DecompressHandle handle (tjInitDecompress());
    if (handle == nullptr)
        return failure (ImageError { std::string ("The JPEG decoder cannot start: ") + tjGetErrorStr2 (nullptr) + "." });
    return handle;
}

} // namespace

ImageResult<ImageHeader> readJPEGHeader (std::span<const std::uint8_t> bytes)
{
    auto handle = newHandle();
    if (! handle)
        return failure (handle.error());
    return headerOf (handle->get(), bytes);
}

ImageResult<DecodedImage> decodeJPEG (std::span<const std::uint8_t> bytes, const ImageBounds& bounds)
{
    auto handle = newHandle();
    if (! handle)
        return failure (handle.error());
    const auto header = headerOf (handle->get(), bytes);
    if (! header)
        return failure (header.error());
    if (auto fits = checkImageBounds (*header, bounds); ! fits)
        return failure (std::move (fits).error());

    DecodedImage decoded;
    decoded.width = header->width;
    decoded.height = header->height;
    decoded.rgba.resize (static_cast<std::size_t> (header->width) * static_cast<std::size_t> (header->height) * 4);
    if (tjDecompress2 (handle->get(), bytes.data(), static_cast<unsigned long> (bytes.size()), decoded.rgba.data(),
                       header->width, 0, header->height, TJPF_RGBA, decodeFlags) != 0)
        return failure (errorOf (handle->get()));
    return decoded;
}

} // namespace qv::imagecodecs
