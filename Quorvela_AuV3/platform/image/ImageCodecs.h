#pragma once

#include "platform/image/ImageDecoder.h"

namespace qv::imagecodecs {

// The two libraries behind decodeImage, each given bytes that carry its format's signature.
// Each checks the bounds against the header before it allocates the pixels.
ImageResult<ImageHeader> readPNGHeader (std::span<const std::uint8_t> bytes);
ImageResult<DecodedImage> decodePNG (std::span<const std::uint8_t> bytes, const ImageBounds& bounds);

ImageResult<ImageHeader> readJPEGHeader (std::span<const std::uint8_t> bytes);
ImageResult<DecodedImage> decodeJPEG (std::span<const std::uint8_t> bytes, const ImageBounds& bounds);

} // namespace qv::imagecodecs
