#include "platform/compression/LzfseDetail.h"

#include <algorithm>

namespace qv {

std::vector<std::uint8_t> lzfseEncode (std::span<const std::uint8_t> data)
{
    using namespace lzfse;
    // Blocks stay well inside the 32-bit size fields; matches still reach across them.
    constexpr std::size_t blockSize = 1u << 20;
    std::vector<std::uint8_t> out;
    out.reserve (data.size() / 2 + 64);
    MatchFinder finder;
    std::size_t begin = 0;
    do
    {
        const std::size_t end = std::min (data.size(), begin + blockSize);
        if (end - begin < 8 || ! encodeLzvnBlock (data, begin, end, finder, out))
        {
            appendU32 (out, rawMagic);
            appendU32 (out, std::uint32_t (end - begin));
            out.insert (out.end(), data.begin() + std::ptrdiff_t (begin), data.begin() + std::ptrdiff_t (end));
        }
        begin = end;
    }
    while (begin < data.size());
    appendU32 (out, endMagic);
    return out;
}

} // namespace qv
