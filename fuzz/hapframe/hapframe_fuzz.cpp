// Hap frames from untrusted movies: the reader either fails with a reason or hands out textures
// of exactly the picture's block count, never reading or writing outside the packet.

#include "platform/media/HapFrame.h"
#include "support/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // The first byte picks a picture of 4 to 64 × 4 to 64 pixels; the rest is the packet.
    if (size < 1)
        return 0;
    const int width = 4 * (1 + (data[0] & 0x0F));
    const int height = 4 * (1 + (data[0] >> 4));
    qv::HapPicture picture;
    if (qv::readHapFrame (std::span<const std::uint8_t> (data + 1, size - 1), width, height, picture))
    {
        const auto blocks = static_cast<std::size_t> (width / 4) * static_cast<std::size_t> (height / 4);
        for (const auto& texture : picture.images())
            if (texture.blocks.size() != blocks * qv::hapBlockBytes (texture.format))
                qv::fuzz::fail ("a Hap texture of the wrong size");
    }
    return 0;
}
