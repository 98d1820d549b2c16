// Image files from outside (images a shader imports, preset screenshots): the decoder reports
// every failure as an error value, and what it decodes matches what its header said.

#include "platform/image/ImageDecoder.h"
#include "support/FuzzInput.h"

#include <cstddef>
#include <cstdint>

namespace {

// Smaller than the program's budget so that each run stays quick; the check of the bound is
// the same code either way.
constexpr qv::ImageBounds fuzzBounds { 1024 * 1024, 4096 };

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto bytes = qv::fuzz::bytesOf (data, size);
    const auto header = qv::readImageHeader (bytes);
    const auto decoded = qv::decodeImage (bytes, fuzzBounds);
    if (! decoded)
        return 0;

    const auto& image = decoded.value();
    if (! header)
        qv::fuzz::fail ("an image decoded whose header could not be read");
    if (image.width != header.value().width || image.height != header.value().height)
        qv::fuzz::fail ("the decoded size differs from the header's");
    if (std::int64_t { image.width } * image.height > fuzzBounds.maxPixels)
        qv::fuzz::fail ("an image past the pixel bound was decoded");
    if (image.rgba.size() != std::size_t (image.width) * std::size_t (image.height) * 4)
        qv::fuzz::fail ("the pixels do not fill the decoded size");
    return 0;
}
